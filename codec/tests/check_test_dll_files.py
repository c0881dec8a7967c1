#!/usr/bin/env python3
"""Decodes what the test-only codec DLL wrote under Wine and compares it with
what the Windows test says it gave (expected.txt: "index blue green red" per
frame): the frames, their times, the last frame's duration, the colours in
their order and the colour tags; the file in the Korean folder; and the
sound file: AAC at 48 kHz stereo, as long and at the pitch it went in.

    check_test_dll_files.py FOLDER
"""
import array
import json
import os
import struct
import subprocess
import sys

FPS = 30
WIDTH, HEIGHT = 320, 240
TOLERANCE = 4
# The AAC encoder's lead-in opens the sound track; the pictures wait as long.
LEAD_IN = 1024 / 48000


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-of", "json", "-select_streams", "v:0",
         "-show_entries",
         "stream=codec_name,width,height,color_space,color_transfer,color_primaries,color_range"
         ":format=duration:packet=pts_time,dts_time,duration_time", path],
        check=True, capture_output=True).stdout
    return json.loads(out)


def stored_sample_durations(path, track_id):
    """The sample durations the file stores for a track, in seconds: what a
    player holds each picture for. Read from the boxes: ffprobe reports the
    last sample of each fragment with the length of one frame."""
    with open(path, "rb") as f:
        data = f.read()
    state = {"track": 0, "timescale": 0, "trex": 0, "default": 0}
    durations = []

    def u32(at):
        return struct.unpack(">I", data[at:at + 4])[0]

    def walk(begin, end):
        at = begin
        while at + 8 <= end:
            size, kind = u32(at), data[at + 4:at + 8]
            if size < 8 or at + size > end:
                return
            body = at + 8
            if kind in (b"moov", b"trak", b"mdia", b"mvex", b"moof", b"traf"):
                walk(body, at + size)
            elif kind == b"tkhd":
                state["track"] = u32(body + (20 if data[body] == 1 else 12))
            elif kind == b"mdhd" and state["track"] == track_id:
                state["timescale"] = u32(body + (20 if data[body] == 1 else 12))
            elif kind == b"trex" and u32(body + 4) == track_id:
                state["trex"] = u32(body + 12)
            elif kind == b"tfhd":
                flags = u32(body) & 0xFFFFFF
                state["track"] = u32(body + 4)
                field = body + 8 + (8 if flags & 1 else 0) + (4 if flags & 2 else 0)
                state["default"] = u32(field) if flags & 8 else state["trex"]
            elif kind == b"trun" and state["track"] == track_id and state["timescale"]:
                flags, count = u32(body) & 0xFFFFFF, u32(body + 4)
                field = body + 8 + (4 if flags & 1 else 0) + (4 if flags & 4 else 0)
                for _ in range(count):
                    duration = state["default"]
                    if flags & 0x100:
                        duration = u32(field)
                        field += 4
                    field += 4 * sum(1 for bit in (0x200, 0x400, 0x800) if flags & bit)
                    durations.append(duration / state["timescale"])
            at += size

    walk(0, len(data))
    return durations


def decoded_colours(path, width, height):
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", path, "-fps_mode", "passthrough",
         "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"],
        check=True, capture_output=True).stdout
    luma = width * height
    size = luma + 2 * (luma // 4)
    colours = []
    for at in range(0, len(raw) - size + 1, size):
        cx, cy = width // 2, height // 2
        y = raw[at + cy * width + cx]
        u = raw[at + luma + (cy // 2) * (width // 2) + cx // 2]
        v = raw[at + luma + luma // 4 + (cy // 2) * (width // 2) + cx // 2]
        # BT.709 at video levels, as the file is tagged.
        yl = (y - 16) * 255 / 219
        pb = (u - 128) * 255 / 224
        pr = (v - 128) * 255 / 224
        r = yl + 1.5748 * pr
        g = yl - 0.1873 * pb - 0.4681 * pr
        b = yl + 1.8556 * pb
        colours.append(tuple(round(min(max(c, 0), 255)) for c in (b, g, r)))
    return colours


def probe_sound(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-of", "json", "-select_streams", "a:0",
         "-show_entries", "stream=codec_name,sample_rate,channels,duration", path],
        check=True, capture_output=True).stdout
    streams = json.loads(out)["streams"]
    return streams[0] if streams else None


def decoded_mono(path):
    raw = subprocess.run(
        ["ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-ac", "1", "-f", "f32le", "-"],
        check=True, capture_output=True).stdout
    samples = array.array("f")
    samples.frombytes(raw[:len(raw) // 4 * 4])
    return samples


def measured_hz(samples, rate, start, end):
    """The pitch from the rising zero crossings, each placed between its samples."""
    first = last = None
    crossings = 0
    for i in range(int(start * rate) + 1, min(len(samples), int(end * rate))):
        a, b = samples[i - 1], samples[i]
        if a < 0 <= b:
            at = i - 1 + a / (a - b)
            first = at if first is None else first
            last = at
            crossings += 1
    return (crossings - 1) * rate / (last - first) if crossings > 1 else 0


def main():
    folder = sys.argv[1]
    problems = []

    def check(condition, text):
        if not condition:
            problems.append(text)

    expected = []
    with open(os.path.join(folder, "expected.txt")) as f:
        for line in f:
            index, b, g, r = map(int, line.split())
            expected.append((index, (b, g, r)))

    gap = os.path.join(folder, "gap.mp4")
    info = probe(gap)
    stream = info["streams"][0]
    check(stream["codec_name"] == "mpeg4", "codec %s" % stream["codec_name"])
    check((stream["width"], stream["height"]) == (WIDTH, HEIGHT), "size")
    for key, value in (("color_space", "bt709"), ("color_transfer", "bt709"),
                       ("color_primaries", "bt709"), ("color_range", "tv")):
        check(stream.get(key) == value, "%s is %s" % (key, stream.get(key)))
    packets = info["packets"]
    check(len(packets) == len(expected), "%d packets for %d frames" % (len(packets), len(expected)))
    durations = stored_sample_durations(gap, 1)
    check(len(durations) == len(expected), "%d stored durations for %d frames" % (len(durations), len(expected)))
    for i, (packet, duration, (index, _)) in enumerate(zip(packets, durations, expected)):
        check(abs(float(packet["pts_time"]) - index / FPS) < 1e-4, "frame %d at %s" % (index, packet["pts_time"]))
        check(packet["dts_time"] == packet["pts_time"], "frame %d decoded out of order" % index)
        # MP4 keeps a picture until the next one; the last lasts one frame.
        following = expected[i + 1][0] if i + 1 < len(expected) else index + 1
        check(abs(duration - (following - index) / FPS) < 1e-4, "frame %d lasts %s" % (index, duration))
    last = expected[-1][0] + 1
    check(abs(float(info["format"]["duration"]) - last / FPS) < 1e-3, "duration %s" % info["format"]["duration"])

    colours = decoded_colours(gap, WIDTH, HEIGHT)
    check(len(colours) == len(expected), "%d pictures decoded" % len(colours))
    for got, (index, want) in zip(colours, expected):
        check(all(abs(a - b) <= TOLERANCE for a, b in zip(got, want)),
              "frame %d: %s instead of %s" % (index, got, want))

    korean = os.path.join(folder, "녹화 폴더", "화면.mp4")
    check(os.path.exists(korean), "no file in the Korean folder")
    if os.path.exists(korean):
        check(len(probe(korean)["packets"]) == 1, "the Korean folder's file has not one frame")

    # Sound: a second of 440 Hz at 44.1 kHz went in.
    sound = os.path.join(folder, "sound.mp4")
    check(os.path.exists(sound), "no sound file")
    if os.path.exists(sound):
        stream = probe_sound(sound)
        check(stream is not None, "the sound file has no sound")
        if stream is not None:
            check(stream["codec_name"] == "aac", "sound codec %s" % stream["codec_name"])
            check(int(stream["sample_rate"]) == 48000, "sound at %s Hz" % stream["sample_rate"])
            check(stream["channels"] == 2, "%s sound channels" % stream["channels"])
            check(abs(float(stream["duration"]) - (LEAD_IN + 1.0)) <= 1024 / 48000,
                  "sound lasts %s" % stream["duration"])
            samples = decoded_mono(sound)
            hz = measured_hz(samples, 48000, 0.1, 0.9)
            check(abs(hz - 440) <= 2, "the tone came back at %.1f Hz" % hz)

    for p in problems:
        print(p)
    print("%d problems in what the test-only codec DLL wrote" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
