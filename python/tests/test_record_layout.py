"""The ctypes records lay out exactly as the C compiler lays out the header's."""

import ctypes
import os
import subprocess
from pathlib import Path

import pytest

from tiravo import _api

DEFAULT_PROGRAM = Path(__file__).resolve().parents[2] / "build/default/tests/header/print_record_layout"


def c_layout():
    program = os.environ.get("TIRAVO_LAYOUT_PROGRAM")
    if program is None and not DEFAULT_PROGRAM.exists():
        pytest.skip(f"the layout program is not built ({DEFAULT_PROGRAM}); "
                    "set TIRAVO_LAYOUT_PROGRAM")
    output = subprocess.run([program or str(DEFAULT_PROGRAM)], check=True, capture_output=True,
                            text=True, timeout=30).stdout
    return [line.split() for line in output.splitlines()]


def test_every_record_matches_the_c_layout():
    entries = c_layout()
    records = {record for record, *_ in entries}
    assert records == set(_api.RECORDS), "the same records on both sides"
    for record, field, offset, size in entries:
        cls = _api.RECORDS[record]
        if field == "-":
            assert ctypes.sizeof(cls) == int(size), record
            assert [name for name, *_ in cls._fields_] == [
                f for r, f, *_ in entries if r == record and f != "-"], f"{record} field order"
        else:
            descriptor = getattr(cls, field)
            assert (descriptor.offset, descriptor.size) == (int(offset), int(size)), \
                f"{record}.{field}"
