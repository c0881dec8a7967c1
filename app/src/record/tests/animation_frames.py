"""Reads an animated GIF or WebP the way a viewer shows it, with Debian's PIL.

Prints one line for the picture:
    canvas WIDTH HEIGHT LOOP        (LOOP -1: the file states no loop count)
and one per frame as shown (GIF frames composed over the ones before):
    frame DURATION_MS R G B R G B R G B R G B R G B
with the colours of the centre and the four corner pixels.
Exit status 1 when the file does not read.
"""
import sys

from PIL import Image


def main(path):
    try:
        image = Image.open(path)
        width, height = image.size
        # Stated with the first frame; later frames need not repeat it.
        loop = image.info.get("loop", -1)
        frames = []
        index = 0
        while True:
            try:
                image.seek(index)
            except EOFError:
                break
            # The duration of a WebP frame is known only once it is loaded.
            image.load()
            rgb = image.convert("RGB")
            points = [(width // 2, height // 2), (0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)]
            colours = [c for point in points for c in rgb.getpixel(point)]
            frames.append((int(image.info.get("duration", 0)), colours))
            index += 1
    except Exception as error:  # a file that does not read is the answer
        print("unreadable", error)
        return 1
    print("canvas", width, height, loop)
    for duration, colours in frames:
        print("frame", duration, *colours)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
