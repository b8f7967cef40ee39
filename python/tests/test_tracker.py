"""The Python face against the simulator: the connection as a context
manager, samples three ways, calibration, recording and pictures."""

import time

import pytest

import tiravo
from tiravo import _api


def test_the_context_manager_disconnects_also_when_the_body_raises(simulator):
    with tiravo.Tracker(server=simulator.server, listen=simulator.listen, timeout=2) as t:
        assert t.connected
        assert t.system_info().sample_rate == 500
    assert not t.connected

    with pytest.raises(ZeroDivisionError):
        with tiravo.Tracker(server=simulator.server, listen=simulator.listen, timeout=2) as t:
            1 / 0
    assert not t.connected


def test_samples_by_polling_and_through_the_every_sample_queue(tracker):
    first = tracker.wait_for_sample()
    assert isinstance(first, tiravo.Sample) and first.timestamp > 0
    assert isinstance(first.left, tiravo.EyeValues)

    stamps = []
    for sample in tracker.samples(timeout=10):
        stamps.append(sample.timestamp)
        if len(stamps) == 200:
            break
    assert len(stamps) == 200
    assert stamps == sorted(stamps) and len(set(stamps)) == 200, "every sample, in order"

    import numpy
    samples = tracker.read_sample_batch(64)
    deadline = time.monotonic() + 5
    while len(samples) == 0 and time.monotonic() < deadline:
        samples = tracker.read_sample_batch(64)
    assert isinstance(samples, numpy.ndarray)
    assert samples.dtype == tiravo.records.numpy_dtype(_api.GazeSampleStruct)
    assert samples["timestamp"][0] > stamps[-1]
    assert samples["leftEye"]["gazeX"].dtype == numpy.float64


def test_a_calibration_and_validation_give_the_accuracy(tracker):
    points = []
    tracker.on_calibration_point(points.append)
    tracker.setup_calibration(method=5, speed=1)
    tracker.calibrate()  # shows the targets (headless here) until it ends
    tracker.validate()
    accuracy = tracker.wait_for_accuracy()
    assert isinstance(accuracy, tiravo.Accuracy)
    assert 0 <= accuracy.left_x < 1.5 and 0 <= accuracy.right_y < 1.5, accuracy
    assert tiravo.CalibrationPoint(-1, -1, -1) in points
    picture = tracker.accuracy_image()
    assert picture.ndim == 3 and picture.shape[2] == 3


def test_a_recording_is_saved_with_its_remarks(tracker, tmp_path):
    tracker.start_recording()
    tracker.remark("trial 1 start")
    tracker.wait_for_sample()
    tracker.remark("trial 1 end")
    tracker.stop_recording()
    tracker.save_data("trial", description="python", user="test")
    saved = (tmp_path / "data" / "trial.trd").read_text()
    assert "trial 1 start" in saved and "SMP" in saved

    tracker.start_recording()
    tracker.stop_recording()
    with pytest.raises(tiravo.TiravoError) as refused:
        tracker.save_data("trial")  # exists, no overwrite: the server stays silent
    assert refused.value.name == "RC_RESPONSE_TIMEOUT"
    assert "overwrite=True" in refused.value.advice
    tracker.save_data("trial", overwrite=True)


def first_picture(get, timeout=10.0):
    """Asks `get` (bounded) until it gives a picture that is not empty."""
    deadline = time.monotonic() + timeout
    picture = get()
    while picture.size == 0 and time.monotonic() < deadline:
        time.sleep(0.05)
        picture = get()
    return picture


def test_an_eye_picture_is_a_grey_numpy_array(tracker):
    import numpy
    pictures = []
    tracker.on_eye_image(pictures.append)  # starts the eye image stream
    picture = first_picture(tracker.eye_image)
    tracker.on_eye_image(None)
    assert isinstance(picture, numpy.ndarray) and picture.dtype == numpy.uint8
    assert picture.ndim == 2 and picture.size > 0, "height x width grey bytes"
    assert all(p.shape == picture.shape for p in pictures)


def test_a_tracking_monitor_picture_has_its_shape(tracker):
    tracker.wait_for_sample()
    assert tracker.tracking_monitor().shape == (240, 300, 3)


def test_a_scene_video_frame_is_a_colour_numpy_array(tmp_path):
    with tiravo.Simulator(device="ORM", data_dir=tmp_path) as sim, \
            tiravo.Tracker(server=sim.server, listen=sim.listen, timeout=2) as tracker:
        frames = []
        tracker.on_scene_video(frames.append)  # starts the scene video stream
        frame = first_picture(tracker.scene_video)
        tracker.on_scene_video(None)
    assert frame.ndim == 3 and frame.shape[2] == 3 and frame.size > 0, "height x width x BGR"
