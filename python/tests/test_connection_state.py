"""The connection state callback through the Python face: a second
program's connect attempt stops the simulator's streams; the library says
the stream stalled, starts it again and says it resumed."""

import socket
import time

import tiravo


def _wait_for(condition, timeout=20.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.01)
    return True


def test_a_stopped_stream_is_reported_stalled_and_resumed(tracker, simulator):
    states = []
    tracker.on_connection_state(states.append)
    try:
        tracker.wait_for_sample()
        host, port = simulator.server.rsplit(":", 1)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as second:
            for stop in (b"ET_EST\n", b"ET_EFX\n", b"ET_EIM\n", b"ET_ESV\n"):
                second.sendto(stop, (host, int(port)))
        assert _wait_for(lambda: len(states) >= 2), states
        assert states == [tiravo.ConnectionState.STREAM_STALLED,
                          tiravo.ConnectionState.STREAM_RESUMED]
        assert tracker.stream_statistics().sample_stream_stalls == 1
        tracker.wait_for_sample()
    finally:
        tracker.on_connection_state(None)
