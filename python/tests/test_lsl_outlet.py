"""The LSL outlet from Python: the error when liblsl cannot be loaded, and
with liblsl (the tests' build of it, when scripts/build-liblsl made one) a
stream that liblsl's own inlet sees, in another process."""

import os
import subprocess
import time
from pathlib import Path

import pytest

import tiravo

from conftest import BUILD, ROOT

INLET = BUILD / "tests" / "lsl" / "lsl_inlet"
LOOPBACK_CONFIG = BUILD / "lsl_loopback.cfg"


@pytest.fixture(autouse=True)
def loopback_only(monkeypatch):
    # Every process that uses LSL here stays on loopback.
    monkeypatch.setenv("LSLAPICFG", str(LOOPBACK_CONFIG))


def built_liblsl():
    try:
        prefix = subprocess.run([str(ROOT / "scripts" / "build-liblsl")], capture_output=True,
                                text=True, timeout=600).stdout.strip()
    except (OSError, subprocess.TimeoutExpired):
        return None
    library = Path(prefix) / "lib" / "liblsl.so" if prefix else None
    return library if library and library.exists() else None


def test_a_missing_liblsl_raises_and_the_session_goes_on(tracker, monkeypatch, tmp_path):
    monkeypatch.setenv("TIRAVO_LSL_LIBRARY", str(tmp_path / "no-liblsl.so"))
    with pytest.raises(tiravo.TiravoError) as raised:
        tracker.start_lsl_outlet("Gaze", "tiravo-python-test")
    assert raised.value.name == "RC_LSL_NOT_AVAILABLE"
    assert "TIRAVO_LSL_LIBRARY" in raised.value.advice
    assert tracker.lsl_outlet_status()["running"] == 0
    assert tracker.connected


def test_an_inlet_in_another_process_sees_the_stream(tracker, monkeypatch, tmp_path):
    library = built_liblsl()
    if library is None or not INLET.exists() or not LOOPBACK_CONFIG.exists():
        pytest.skip("liblsl or the inlet program is not built (scripts/build-liblsl, "
                    "and the build configured with TIRAVO_LIBLSL_PREFIX)")
    monkeypatch.setenv("TIRAVO_LSL_LIBRARY", str(library))
    source = f"tiravo-python-{os.getpid()}"
    tracker.start_lsl_outlet(f"PythonGaze{os.getpid()}", source)
    output = tmp_path / "inlet.txt"
    inlet = subprocess.Popen([str(INLET), source, str(output), "60"])
    try:
        for _ in range(300):
            if output.exists() and "READY" in output.read_text():
                break
            time.sleep(0.1)
        time.sleep(1.0)
        tracker.stop_lsl_outlet()
        assert inlet.wait(timeout=60) == 0
    finally:
        if inlet.poll() is None:
            inlet.kill()
    lines = output.read_text().splitlines()
    assert sum(line.startswith("G ") for line in lines) > 100
    assert "END gaze lost" in lines and "END markers lost" in lines
    assert tracker.lsl_outlet_status()["samplesLost"] == 0

