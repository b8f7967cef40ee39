"""One connected Tracker at a time, and a sample loop that never ends
silently: a lost connection raises, a pause in the stream is waited
through, the Tracker's own disconnect ends it."""

import threading
import time

import pytest

import tiravo
from tiravo import _api


def connect(simulator, **options):
    return tiravo.Tracker(server=simulator.server, listen=simulator.listen, timeout=2, **options)


def wait_until(condition, timeout=15.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def test_a_second_tracker_is_refused_while_the_first_is_connected(simulator, tmp_path):
    with tiravo.Simulator(data_dir=tmp_path / "other") as other:
        with connect(simulator) as first:
            with pytest.raises(tiravo.TiravoError) as refused:
                connect(other)
            assert refused.value.code == 0
            assert "one connection per process" in str(refused.value)
            assert simulator.server in str(refused.value)
            assert first.connected
            first.wait_for_sample()

            # A Tracker made without connecting may not end the first one's
            # connection either.
            idle = connect(other, connect=False)
            idle.disconnect()
            assert first.connected
        with connect(other) as second:
            assert second.connected and not first.connected
            first.disconnect()  # the ended first one leaves the second alone
            assert second.connected
            second.wait_for_sample()


def test_after_a_lost_connection_another_tracker_connects_and_the_first_leaves_it_alone(
        tmp_path):
    gone = tiravo.Simulator(data_dir=tmp_path / "gone")
    first = tiravo.Tracker(server=gone.server, listen=gone.listen, timeout=2)
    try:
        first.set_connection_loss_timeout(1000)
        first.wait_for_sample()
        gone.stop()
        assert wait_until(lambda: not first.connected), "the loss is detected"
        with tiravo.Simulator(data_dir=tmp_path / "new") as new, connect(new) as second:
            first.disconnect()
            assert second.connected
            second.wait_for_sample()
    finally:
        first.disconnect()
        gone.stop()


def test_samples_raise_when_the_connection_is_lost_after_giving_what_came(tmp_path):
    sim = tiravo.Simulator(data_dir=tmp_path)
    tracker = tiravo.Tracker(server=sim.server, listen=sim.listen, timeout=2)
    try:
        tracker.set_connection_loss_timeout(1000)
        got = []
        with pytest.raises(tiravo.TiravoError) as lost:
            # The timeout only bounds the test: the loss must come first.
            for sample in tracker.samples(timeout=30):
                got.append(sample)
                if len(got) == 100:
                    sim.stop()
        assert lost.value.code == _api.RC_NOT_CONNECTED
        assert f"{len(got)} samples came before" in str(lost.value)
        assert len(got) >= 100
        stamps = [s.timestamp for s in got]
        assert stamps == sorted(stamps)
    finally:
        tracker.disconnect()
        sim.stop()


def test_a_pause_in_the_stream_is_not_an_end(tracker):
    tracker.wait_for_sample()
    tracker.pause_eyetracking()  # the camera stops: no samples
    resumed = threading.Event()

    def resume():
        time.sleep(1.5)
        tracker.continue_eyetracking()
        resumed.set()

    threading.Thread(target=resume, daemon=True).start()
    after_resume = 0
    for _ in tracker.samples(timeout=30):
        if resumed.is_set():
            after_resume += 1
            if after_resume == 50:
                break
    assert after_resume == 50


def test_a_pause_longer_than_the_timeout_raises(tracker):
    tracker.wait_for_sample()
    tracker.pause_eyetracking()
    try:
        with pytest.raises(TimeoutError):
            for _ in tracker.samples(timeout=0.5):
                pass
    finally:
        tracker.continue_eyetracking()


def test_the_tracker_s_own_disconnect_ends_the_loop_quietly(tracker):
    count = 0
    for _ in tracker.samples(timeout=30):
        count += 1
        if count == 20:
            tracker.disconnect()
    assert count >= 20


def test_the_connection_of_a_dropped_tracker_is_ended_by_the_next_connect(
        simulator, tmp_path, caplog):
    import gc
    import logging
    dropped = connect(simulator)
    dropped.wait_for_sample()
    del dropped
    gc.collect()
    with caplog.at_level(logging.WARNING, logger="tiravo"), \
            tiravo.Simulator(device="QUOVA", data_dir=tmp_path / "next") as following, \
            connect(following) as tracker:
        assert "dropped while connected" in caplog.text
        assert tracker.system_info().device_kind == 3, "connected to the new server"
        assert tracker.connected
        tracker.wait_for_sample()
