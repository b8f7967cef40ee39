"""What a sample says about its eyes and its moment here, and recordings
that end cleanly whatever the block does."""

import logging
import time

import pytest

import tiravo
from tiravo import _api
from tiravo.tracker import _to_sample


def record(left_diameter, right_diameter, left_gaze=(0.0, 0.0)):
    sample = _api.GazeSampleStruct()
    sample.timestamp = 1_000_000
    sample.leftEye.gazeX, sample.leftEye.gazeY = left_gaze
    sample.leftEye.diameter = left_diameter
    sample.rightEye.diameter = right_diameter
    sample.planeNumber = -1
    return sample


@pytest.mark.parametrize("left, right, valid", [
    (3.5, 3.4, (True, True)),      # both found
    (0.0, 3.4, (False, True)),     # left closed or lost: diameter 0, gaze 0, 0
    (3.5, -1.0, (True, False)),    # right not carried (monocular): -1.0
    (0.0, 0.0, (False, False)),    # a blink of both eyes
])
def test_an_eye_is_valid_when_its_diameter_is_above_zero(left, right, valid):
    sample = _to_sample(record(left, right))
    assert (sample.left.valid, sample.right.valid) == valid
    assert (sample.left.diameter, sample.right.diameter) == (left, right)


def test_a_blink_gives_samples_with_a_lost_eye(tracker):
    # The simulator blinks about once in twelve fixations.
    deadline = time.monotonic() + 60
    lost = None
    while lost is None and time.monotonic() < deadline:
        for sample in tracker.read_samples():
            if not sample.left.valid:
                lost = sample
                break
        time.sleep(0.01)
    assert lost is not None, "no blink within 60 s"
    assert (lost.left.gaze_x, lost.left.gaze_y, lost.left.diameter) == (0.0, 0.0, 0.0)


def test_a_sample_s_local_time_is_on_the_monotonic_clock(tmp_path):
    # The server's clock runs 100 s ahead: its time stamps are far from here.
    with tiravo.Simulator(data_dir=tmp_path, arguments=["--clock-offset", "100000"]) as sim, \
            tiravo.Tracker(server=sim.server, listen=sim.listen, timeout=2) as tracker:
        begun = time.monotonic()
        deadline = begun + 30
        sample = tracker.wait_for_sample()
        while sample.local_time is None and time.monotonic() < deadline:
            sample = tracker.wait_for_sample()
        read = time.monotonic()
        assert sample.local_time is not None, "no clock estimate within 30 s"
        assert begun - 1.0 < sample.local_time < read + 1.0
        assert abs(sample.local_time - sample.timestamp / 1e6) > 50


def test_a_recording_block_saves_at_its_end(tracker, tmp_path):
    with tracker.recording("block", description="python"):
        tracker.remark("inside the block")
        tracker.wait_for_sample()
    assert "inside the block" in (tmp_path / "data" / "block.trd").read_text()
    assert tracker.discard_leftover_recording() is None, "the recorder is empty again"


def test_a_recording_block_that_raises_keeps_its_recording_unsaved_and_says_so(
        tracker, tmp_path, caplog):
    with caplog.at_level(logging.WARNING, logger="tiravo"):
        with pytest.raises(ZeroDivisionError) as raised:
            with tracker.recording("broken"):
                tracker.wait_for_sample()
                1 / 0
    assert not (tmp_path / "data" / "broken.trd").exists()
    assert "kept on the server unsaved" in caplog.text
    if hasattr(raised.value, "__notes__"):
        assert any("unsaved" in note for note in raised.value.__notes__)

    # A start now is ignored by the server, and the error says what to do.
    with pytest.raises(tiravo.TiravoError) as ignored:
        tracker.start_recording()
    assert ignored.value.code == _api.RC_RESPONSE_TIMEOUT
    assert "discard_leftover_recording()" in ignored.value.advice
    assert tracker.discard_leftover_recording() == "stopped"
    tracker.start_recording()
    tracker.stop_recording()
    tracker.clear_recording()


def test_the_tracker_block_stops_the_recording_it_left_running(simulator, caplog):
    with caplog.at_level(logging.WARNING, logger="tiravo"):
        with tiravo.Tracker(server=simulator.server, listen=simulator.listen, timeout=2) as t:
            t.start_recording()
            t.wait_for_sample()
    assert "stopped the recording this Tracker started" in caplog.text
    with tiravo.Tracker(server=simulator.server, listen=simulator.listen, timeout=2) as t:
        assert t.discard_leftover_recording() == "stopped", "stopped, not running"
        t.start_recording()
        t.stop_recording()
        t.clear_recording()


def test_a_recording_left_running_by_another_program_is_discarded(simulator):
    with tiravo.Tracker(server=simulator.server, listen=simulator.listen, timeout=2) as t:
        _api.function("tr_StartRecording")()  # as a program that crashed would leave it
        with pytest.raises(tiravo.TiravoError) as running:
            t.start_recording()
        assert running.value.code == _api.RC_RECORDING_RUNNING
        assert "discard_leftover_recording()" in running.value.advice
        assert t.discard_leftover_recording() == "recording"
        assert t.discard_leftover_recording() is None
