/* ZelmoraCodec: writes MP4 files (H.264 picture, optional AAC sound) for the
 * program. The program loads the component at run time and reaches it only
 * through these eight functions, so this header is all the two share: no
 * FFmpeg type or constant crosses it.
 *
 * Conventions
 * - Texts are NUL-terminated UTF-8. Every text buffer the caller hands in is
 *   written NUL-terminated and cut at a UTF-8 character boundary; nothing is
 *   written beyond the size given. A size below 1 or a null buffer means that
 *   text is not wanted.
 * - A negative int32_t result is an error code: FFmpeg's AVERROR values or the
 *   ZCD_E_* codes below. zcd_strerror answers every code.
 * - One handle is used by one caller thread at a time. Inside, one worker
 *   thread per handle owns every encoder object; each call hands its work over
 *   and waits for it.
 * - No C++ exception ever leaves a function of this header.
 */
#ifndef ZELMORA_CODEC_H
#define ZELMORA_CODEC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(ZCD_BUILDING_DLL)
#define ZCD_API __declspec(dllexport)
#else
#define ZCD_API
#endif

/* The file name the program loads. */
#define ZCD_DLL_NAME "ZelmoraCodec.dll"

/* zcd_open's bit rate: let the component choose (about 0.1 bit per pixel). */
#define ZCD_BIT_RATE_AUTO (-1)

/* Sample formats of zcd_open (0 with no sound). */
#define ZCD_SAMPLE_F32 0
#define ZCD_SAMPLE_S16 1
#define ZCD_SAMPLE_S32 2

/* Buffer sizes the program uses. */
#define ZCD_ERROR_TEXT_SIZE 512
#define ZCD_NAME_SIZE 64
#define ZCD_STRERROR_SIZE 128

/* The component's own error codes; they never collide with AVERROR values. */
#define ZCD_E_NULL_HANDLE (-0x5A430001)   /* a null handle was passed */
#define ZCD_E_ARGUMENT (-0x5A430002)      /* a null pointer or a value out of range */
#define ZCD_E_FRAME_ORDER (-0x5A430003)   /* a frame index that does not rise */
#define ZCD_E_FINISHED (-0x5A430004)      /* a call after zcd_finish */
#define ZCD_E_NO_FRAMES (-0x5A430005)     /* zcd_finish with no frame recorded */
#define ZCD_E_INTERNAL (-0x5A430006)      /* out of memory or another unexpected failure */
#define ZCD_E_FAILED (-0x5A430007)        /* an earlier failure left the handle unusable */

typedef struct zcd_handle zcd_handle;

/* Receives the component's log text: the first argument is always null, the
 * second a NUL-terminated text that may hold part of a line or several. */
typedef void (*zcd_log_fn)(void* unused, const char* text);

/* Non-zero: the component is usable. */
ZCD_API int32_t zcd_check(void);

/* Installs (or, with null, removes) the log receiver, process-wide. Once a
 * call with null has returned, the old receiver is never called again. */
ZCD_API void zcd_set_log(zcd_log_fn callback);

/* Opens `path` (created or truncated) for a recording of width x height
 * pixels (even, 2 to 16384) at `fps` frames per second (1 to 1000), with
 * sound at `sample_rate` Hz, `channels` channels in `sample_format`, or with
 * no sound when all three are 0. `bit_rate` in bits per second, or
 * ZCD_BIT_RATE_AUTO. On failure: null, the reason in `error` (beginning with
 * "H.264" only when no H.264 encoder exists at all) and no file left behind.
 * On success `name` receives the encoder's name.
 * Sound may be 8 000 to 384 000 Hz with 1 to 8 channels (FFmpeg's default
 * speaker layout for the count); the file gets it as AAC at 48 kHz stereo
 * (mono on both sides, more channels mixed down). A mix of zero and non-zero
 * sound values is refused. */
ZCD_API zcd_handle* zcd_open(const char* path, int32_t width, int32_t height, int32_t fps, int32_t sample_rate,
                             int32_t channels, int32_t sample_format, int32_t bit_rate, char* error,
                             int32_t error_size, char* name, int32_t name_size);

/* One picture: width x height pixels, 4 bytes each (blue, green, red, unused),
 * rows top to bottom, `stride` bytes apart (at least width x 4). `index` is
 * the frame's position in 1/fps units and must rise; gaps are allowed. */
ZCD_API int32_t zcd_video(zcd_handle* handle, const uint8_t* pixels, int32_t stride, uint64_t index);

/* `sample_frames` interleaved sample frames in the format given to zcd_open.
 * The first sample frame ever given is the recording's start (frame index 0).
 * A count of 0 does nothing; a handle opened without sound refuses every call
 * with ZCD_E_ARGUMENT. Small counts may be gathered and encoded with a later
 * call; a failure then shows at that call or at zcd_finish. */
ZCD_API int32_t zcd_audio(zcd_handle* handle, const uint8_t* samples, uint32_t sample_frames);

/* Flushes the encoders and completes the file. Fails with ZCD_E_NO_FRAMES
 * (and removes the file) when no picture was given. Every later call on the
 * handle but zcd_close fails with ZCD_E_FINISHED. */
ZCD_API int32_t zcd_finish(zcd_handle* handle);

/* Releases the handle, with or without zcd_finish; null is allowed. Without
 * zcd_finish the file is left as far as it was written. */
ZCD_API void zcd_close(zcd_handle* handle);

/* The text of an error code in `buffer`; returns 0, or ZCD_E_ARGUMENT when
 * the buffer is null or its size below 1. */
ZCD_API int32_t zcd_strerror(int32_t code, char* buffer, int32_t size);

#ifdef __cplusplus
}
#endif

#endif /* ZELMORA_CODEC_H */
