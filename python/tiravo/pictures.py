"""Pictures from the library as NumPy arrays (or bytes with their shape)."""

from __future__ import annotations

import ctypes
from typing import NamedTuple, Union

from . import _api

try:
    import numpy
except ImportError:  # NumPy is optional
    numpy = None


class Picture(NamedTuple):
    """A picture without NumPy: its bytes, rows top to bottom, and its shape
    (height, width) for grey or (height, width, 3) for blue, green, red."""
    data: bytes
    shape: tuple[int, ...]


PictureData = Union["numpy.ndarray", Picture]


def from_image(image: _api.ImageStruct) -> PictureData:
    """A copy of the pixels of `image`: an array of shape (height, width)
    for one byte a pixel, (height, width, 3) for three, else (height,
    width, bytes a pixel); bytes with that shape without NumPy."""
    height, width, size = image.imageHeight, image.imageWidth, image.imageSize
    channels = size // (height * width) if height > 0 and width > 0 else 0
    if channels < 1 or not image.imageBuffer:
        data, shape = b"", (0, 0)
    else:
        data = ctypes.string_at(image.imageBuffer, height * width * channels)
        shape = (height, width) if channels == 1 else (height, width, channels)
    if numpy is None:
        return Picture(data, shape)
    return numpy.frombuffer(data, dtype=numpy.uint8).reshape(shape).copy()
