"""One call of each function group through the Python face, against the
simulator: the names, argument types and record conversions line up with
the library."""

import pytest

import tiravo
from tiravo import _api


def test_every_declared_export_is_in_the_library():
    missing = {name for name in _api.PROTOTYPES if not _api.has(name)}
    assert not missing


def test_connection_and_device_facts(tracker):
    assert tracker.serial_number() == "TRV-100234"
    tracker.wait_for_sample()
    assert tracker.current_timestamp() > 0
    samples32 = [tracker.sample32() for _ in range(2000)]
    assert any(s is not None and s.timestamp > 0 for s in samples32)
    tracker.set_resolution(1920, 1080)
    tracker.set_tracking_parameter(0, 3, 100)
    tracker.set_connection_loss_timeout(5000)
    with pytest.raises(tiravo.TiravoError) as refused:
        tracker.set_connection_loss_timeout(10)
    assert refused.value.name == "RC_WRONG_PARAMETER"


def test_events_filter_and_queues(tracker):
    tracker.set_event_detection(80, 50)
    event = tracker.wait_for_event(timeout=10)
    assert event.event_type == "F" and event.eye in ("l", "r")
    assert all(isinstance(e, tiravo.Event) for e in tracker.read_events())
    tracker.configure_filter(2, [3])
    tracker.enable_gaze_filter()
    tracker.disable_gaze_filter()
    tracker.set_sample_queue_capacity(1000)
    statistics = tracker.stream_statistics()
    assert statistics.sample_queue_capacity == 1000 and statistics.datagrams_received > 0
    tracker.reset_stream_statistics()


def test_clock_and_data_quality(tracker):
    tracker.set_viewing_geometry(531, 299, 600)
    tracker.set_data_quality_window(500)
    samples = [tracker.wait_for_sample() for _ in range(300)]
    quality = tracker.data_quality()
    assert isinstance(quality, tiravo.DataQuality) and quality.samples > 0
    assert isinstance(quality.left, tiravo.EyeQuality)
    offset = tracker.clock_offset()
    if offset is not None:  # a quarter second of samples and a ping reply
        assert offset.bins >= 1
        assert tracker.server_time_to_local(samples[-1].timestamp) is not None


def test_calibration_points_and_setup(tracker):
    tracker.setup_calibration(method=9, visualization=0, target_filename="target.png")
    setup = tracker.calibration_setup()
    assert (setup.method, setup.visualization, setup.target_filename) == (9, 0, "target.png")
    point = tracker.calibration_point(1)
    assert isinstance(point, tiravo.CalibrationPoint) and point.number == 1
    assert tracker.current_calibration_point() is None


def test_aois_and_the_trigger_port(tracker, tmp_path, monkeypatch):
    port = tmp_path / "port"
    port.write_bytes(bytes(0x400))
    monkeypatch.setenv("TIRAVO_PORT_DEVICE", str(port))
    tracker.define_aoi(tiravo.Aoi("AOI1", tiravo.AoiRect(0, 1920, 0, 1080), group="screen",
                                  output_value=4, output_message="on screen"))
    assert tracker.disable_aoi_group("screen")
    assert tracker.enable_aoi("AOI1")
    assert not tracker.remove_aoi("nothing")
    assert tracker.aoi_output_value() >= 0
    assert tracker.clear_aois()
    tracker.set_aoi_minimum_dwell(50)
    with pytest.raises(tiravo.TiravoError):
        tracker.set_aoi_minimum_dwell(-1)
    tracker.set_aoi_minimum_dwell(0)


def test_geometry_profiles(tracker):
    tracker.setup_stand_alone_mode(tiravo.StandAloneGeometry("Lab Desk", 500, 280, 40, 620, 10, 0))
    assert "Lab%20Desk" in tracker.geometry_profiles() or "Lab Desk" in tracker.geometry_profiles()
    tracker.setup_lyn_stand_alone_mode([530, 300, 30, 600, 25, 0])
    tracker.delete_stand_alone_geometry("Lab%20Desk")


def test_the_log_and_its_keyword_commands(tmp_path):
    log = tmp_path / "library.log"
    tiravo.set_logger(1, str(log))
    tiravo.log("a line from Python")
    assert "a line from Python" in log.read_text()
    with pytest.raises(tiravo.TiravoError) as refused:
        tiravo.set_logger(99, str(log))
    assert refused.value.name == "RC_WRONG_PARAMETER"
