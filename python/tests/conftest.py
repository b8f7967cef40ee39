"""Shared set-up: the built library and simulator of build/default unless
TIRAVO_LIBRARY and TIRAVO_SIMULATOR name others, headless displays, and a
program folder without server applications."""

import os
import tempfile
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build" / "default"

os.environ.setdefault("TIRAVO_LIBRARY", str(BUILD / "src" / "libTiravoAPI.so"))
os.environ.setdefault("TIRAVO_SIMULATOR", str(BUILD / "sim" / "tiravo-sim"))
os.environ["TIRAVO_DISPLAY"] = "headless"
os.environ["TIRAVO_PROGRAM_FILES"] = tempfile.mkdtemp(prefix="tiravo-no-servers-")

import tiravo  # noqa: E402  (after the settings above)


@pytest.fixture
def simulator(tmp_path):
    with tiravo.Simulator(data_dir=tmp_path / "data") as sim:
        yield sim


@pytest.fixture
def tracker(simulator):
    with tiravo.Tracker(server=simulator.server, listen=simulator.listen, timeout=2) as t:
        yield t
