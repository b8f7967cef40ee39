"""Pictures become NumPy arrays of (height, width) for grey and (height,
width, 3) for colour, or bytes with that shape without NumPy."""

import ctypes

import numpy
import pytest

from tiravo import _api, pictures


def image(height, width, channels):
    pixels = (ctypes.c_ubyte * (height * width * channels))(*range(height * width * channels))
    record = _api.ImageStruct(height, width, height * width * channels,
                              ctypes.cast(pixels, ctypes.POINTER(ctypes.c_ubyte)))
    return record, bytes(pixels)


@pytest.mark.parametrize("channels, shape", [(1, (2, 3)), (3, (2, 3, 3))])
def test_pixels_keep_their_rows_and_channels(channels, shape, monkeypatch):
    record, pixels = image(2, 3, channels)
    array = pictures.from_image(record)
    assert array.shape == shape and array.dtype == numpy.uint8
    assert array.tobytes() == pixels
    assert numpy.atleast_1d(array[1, 0]).tolist() == list(pixels[3 * channels:4 * channels])

    monkeypatch.setattr(pictures, "numpy", None)
    assert pictures.from_image(record) == pictures.Picture(pixels, shape)


def test_an_empty_record_is_an_empty_picture():
    assert pictures.from_image(_api.ImageStruct()).shape == (0, 0)
