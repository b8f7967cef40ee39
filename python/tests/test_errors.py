"""Errors carry the code and the library's own name and meaning of it, with
the package's advice; a missing library says where it was looked for."""

import os
import socket
import subprocess
import sys
from pathlib import Path

import pytest

import tiravo

PACKAGE_ROOT = Path(__file__).resolve().parents[1]


def test_a_silent_server_raises_with_code_name_and_meaning():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as silent:
        silent.bind(("127.0.0.1", 0))
        server = "127.0.0.1:%d" % silent.getsockname()[1]
        listen = "127.0.0.1:%d" % tiravo.simulator.free_udp_port()
        with pytest.raises(tiravo.TiravoError) as raised:
            tiravo.Tracker(server=server, listen=listen, timeout=1)
    error = raised.value
    assert (error.call, error.code, error.name) == ("tr_Connect", 201, "RC_NO_SERVER_INSTALLED")
    assert error.meaning == tiravo._api.function("tr_GetResultCodeText")(201).decode()
    assert "no tracking server answered at the server address" in error.meaning
    assert f"server {server}, listening on {listen}" == error.detail
    assert server in error.advice and listen in error.advice
    assert "code 201 (RC_NO_SERVER_INSTALLED)" in str(error) and server in str(error)


def test_the_texts_are_the_library_s_and_the_advice_can_be_the_call_s():
    save = tiravo.describe(131, "tr_SaveData")
    start = tiravo.describe(131, "tr_StartRecording")
    general = tiravo.describe(131, "tr_StopRecording")
    assert save.name == start.name == general.name == "RC_RESPONSE_TIMEOUT"
    assert save.meaning == start.meaning == general.meaning
    assert "did not answer in time" in general.meaning
    assert "overwrite=True" in save.advice and "overwrite" not in general.advice
    assert "discard_leftover_recording()" in start.advice
    unknown = tiravo.describe(999)
    assert unknown.name == "unknown code" and "not a result code" in unknown.meaning
    assert tiravo.TiravoError("tr_Log", 171).advice == ""


def test_a_missing_library_names_every_place_looked_in(tmp_path):
    environment = dict(os.environ, TIRAVO_LIBRARY=str(tmp_path / "nowhere.so"),
                       PYTHONPATH=str(PACKAGE_ROOT), LD_LIBRARY_PATH="")
    result = subprocess.run([sys.executable, "-c", "import tiravo; tiravo.test()"],
                            env=environment, capture_output=True, text=True, timeout=30)
    assert result.returncode != 0
    assert "LibraryNotFoundError" in result.stderr
    assert str(tmp_path / "nowhere.so") in result.stderr
    assert str(PACKAGE_ROOT / "tiravo" / "libTiravoAPI.so") in result.stderr
    assert "TIRAVO_LIBRARY" in result.stderr


def test_a_trigger_port_that_cannot_be_opened_raises(tmp_path, monkeypatch):
    tracker = tiravo.Tracker(connect=False)
    monkeypatch.setenv("TIRAVO_PORT_DEVICE", str(tmp_path / "no-port"))
    with pytest.raises(tiravo.TiravoError) as raised:
        tracker.define_aoi_port()
    assert (raised.value.code, raised.value.name) == (220, "RC_PORT_NOT_OPENED")
    assert "TIRAVO_PORT_DEVICE=none" in raised.value.advice
    with pytest.raises(tiravo.TiravoError):
        tracker.test_ttl(1)
    # No port on purpose: the port calls go through.
    monkeypatch.setenv("TIRAVO_PORT_DEVICE", "none")
    tracker.define_aoi_port()
    tracker.test_ttl(1)
    tracker.release_aoi_port()
