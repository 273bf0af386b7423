#!/usr/bin/python3
"""Writes a DNG laid out as cameras write it, for the tests and the bench.

IFD0 holds a small 8-bit RGB preview of the scene (NewSubFileType 1); its one
SubIFD holds the sensor's Bayer mosaic (RGGB, 16-bit samples with 12-bit
values, NewSubFileType 0). White balance and colour matrix are set so that
libraw's camera white balance and sRGB output give back the scene.

The scene is drawn upright and then stored the way a camera held sideways or
upside down would store it, so an upright decode of every orientation shows
the same picture: a red patch at the top left, a green one at the top right,
a blue one at the bottom left, with gradients, edges and fine texture between.

Run with /usr/bin/python3 (needs python3-tifffile and numpy). The output only
depends on the arguments.
"""

import argparse
import sys

import numpy
import tifffile

BLACK = 256
WHITE = 4095
# The camera's raw response to a neutral grey (red and blue channels less
# sensitive than green, as on real sensors), so white balance matters.
AS_SHOT_NEUTRAL = (0.5, 1.0, 0.625)
# XYZ (D65) to camera RGB; the camera's primaries are sRGB's, so libraw's
# colour conversion is an identity apart from the white balance.
XYZ_TO_CAMERA = (
    (3.2406, -1.5372, -0.4986),
    (-0.9689, 1.8758, 0.0415),
    (0.0557, -0.2040, 1.0570),
)


def upright_scene(width, height, seed):
    """Linear RGB in [0, 1], shape (height, width, 3), as the viewer should see it."""
    random = numpy.random.default_rng(seed)
    y, x = numpy.mgrid[0:height, 0:width].astype(numpy.float32)
    u = x / max(width - 1, 1)
    v = y / max(height - 1, 1)
    scene = numpy.empty((height, width, 3), numpy.float32)
    # Smooth gradients: a sky-like top, a warm bottom.
    scene[..., 0] = 0.15 + 0.55 * v * (0.6 + 0.4 * u)
    scene[..., 1] = 0.25 + 0.35 * (1.0 - v) + 0.1 * numpy.sin(u * 3.0)
    scene[..., 2] = 0.60 * (1.0 - v) + 0.1 * u
    # Edges: a dark disc and a bright bar at seed-chosen places.
    cx, cy = random.uniform(0.35, 0.65, 2)
    radius = random.uniform(0.12, 0.2)
    disc = ((u - cx) * width) ** 2 + ((v - cy) * height) ** 2 < (radius * min(width, height)) ** 2
    scene[disc] = (0.05, 0.08, 0.04)
    bar_top = random.uniform(0.6, 0.75)
    bar = (v > bar_top) & (v < bar_top + 0.06) & (u > 0.2) & (u < 0.8)
    scene[bar] = (0.9, 0.85, 0.7)
    # Texture: fine stripes on the right half and seeded grain everywhere.
    stripes = (u > 0.55) & (v < 0.45)
    scene[stripes] *= (0.75 + 0.25 * numpy.sin(x[stripes] * 0.9))[:, None]
    scene += random.normal(0.0, 0.01, scene.shape).astype(numpy.float32)
    # Corner patches tell every orientation apart, mirrors included.
    patch_w, patch_h = max(width // 8, 2), max(height // 8, 2)
    scene[:patch_h, :patch_w] = (0.8, 0.05, 0.05)
    scene[:patch_h, -patch_w:] = (0.05, 0.8, 0.05)
    scene[-patch_h:, :patch_w] = (0.05, 0.05, 0.8)
    return numpy.clip(scene, 0.0, 1.0)


def stored_from_upright(upright, orientation):
    """The inverse of the EXIF orientation: what the sensor recorded."""
    if orientation == 1:
        return upright
    if orientation == 2:
        return upright[:, ::-1]
    if orientation == 3:
        return numpy.rot90(upright, 2)
    if orientation == 4:
        return upright[::-1]
    if orientation == 5:
        return upright.transpose(1, 0, 2)
    if orientation == 6:
        return numpy.rot90(upright, 1)
    if orientation == 7:
        return numpy.rot90(upright.transpose(1, 0, 2), 2)
    if orientation == 8:
        return numpy.rot90(upright, -1)
    raise ValueError("orientation must be 1 to 8")


def bayer_mosaic(stored):
    """RGGB mosaic with black and white levels and the camera's channel gains."""
    gains = numpy.array(AS_SHOT_NEUTRAL, numpy.float32)
    sensor = stored * gains * (WHITE - BLACK) + BLACK
    mosaic = numpy.empty(stored.shape[:2], numpy.float32)
    mosaic[0::2, 0::2] = sensor[0::2, 0::2, 0]
    mosaic[0::2, 1::2] = sensor[0::2, 1::2, 1]
    mosaic[1::2, 0::2] = sensor[1::2, 0::2, 1]
    mosaic[1::2, 1::2] = sensor[1::2, 1::2, 2]
    return numpy.clip(numpy.rint(mosaic), 0, WHITE).astype(numpy.uint16)


def srgb_preview(stored, longest_side):
    """An 8-bit sRGB preview, box-filtered down as a camera's would be."""
    height, width = stored.shape[:2]
    step = max(1, -(-max(width, height) // longest_side))
    rows, columns = height // step, width // step
    cropped = stored[: rows * step, : columns * step]
    small = cropped.reshape(rows, step, columns, step, 3).mean(axis=(1, 3))
    encoded = numpy.where(
        small <= 0.0031308, small * 12.92, 1.055 * numpy.power(small, 1 / 2.4) - 0.055
    )
    return numpy.clip(numpy.rint(encoded * 255), 0, 255).astype(numpy.uint8)


def rationals(values, denominator=10000):
    flat = []
    for value in values:
        flat += [int(round(value * denominator)), denominator]
    return flat


def preview_tags(orientation):
    matrix = [value for row in XYZ_TO_CAMERA for value in row]
    return [
        (271, "s", 0, "Pixwand", True),  # Make
        (272, "s", 0, "Pixwand Testkamera", True),  # Model
        (274, "H", 1, orientation, True),  # Orientation
        (50706, "B", 4, (1, 4, 0, 0), True),  # DNGVersion
        (50707, "B", 4, (1, 1, 0, 0), True),  # DNGBackwardVersion
        (50708, "s", 0, "Pixwand Testkamera", True),  # UniqueCameraModel
        (50721, "2i", 9, rationals(matrix), True),  # ColorMatrix1
        (50728, "2I", 3, rationals(AS_SHOT_NEUTRAL), True),  # AsShotNeutral
        (50778, "H", 1, 21, True),  # CalibrationIlluminant1: D65
    ]


def mosaic_tags():
    return [
        (33421, "H", 2, (2, 2), True),  # CFARepeatPatternDim
        (33422, "B", 4, (0, 1, 1, 2), True),  # CFAPattern: RGGB
        (50710, "B", 3, (0, 1, 2), True),  # CFAPlaneColor
        (50711, "H", 1, 1, True),  # CFALayout: rectangular
        (50714, "H", 1, BLACK, True),  # BlackLevel
        (50717, "H", 1, WHITE, True),  # WhiteLevel
    ]


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--width", type=int, required=True, help="mosaic width as stored")
    parser.add_argument("--height", type=int, required=True, help="mosaic height as stored")
    parser.add_argument("--orientation", type=int, default=1, choices=range(1, 9))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--preview-size", type=int, default=256)
    options = parser.parse_args(arguments)
    if options.width < 4 or options.height < 4 or options.width % 2 or options.height % 2:
        parser.error("width and height must be even and at least 4")

    sideways = options.orientation >= 5
    upright_width = options.height if sideways else options.width
    upright_height = options.width if sideways else options.height
    scene = upright_scene(upright_width, upright_height, options.seed)
    stored = numpy.ascontiguousarray(stored_from_upright(scene, options.orientation))

    with tifffile.TiffWriter(options.output) as tiff:
        tiff.write(
            srgb_preview(stored, options.preview_size),
            photometric="rgb",
            subfiletype=1,
            subifds=1,
            extratags=preview_tags(options.orientation),
            metadata=None,
        )
        tiff.write(
            bayer_mosaic(stored),
            photometric=32803,
            subfiletype=0,
            extratags=mosaic_tags(),
            metadata=None,
        )


if __name__ == "__main__":
    main(sys.argv[1:])
