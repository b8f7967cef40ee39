"""The Tracker: a connection to a tracking server and every call on it."""

from __future__ import annotations

import contextlib
import ctypes
import os
import threading
import time
import weakref
from ctypes import byref, c_int, c_int64
from typing import Any, Callable, Iterator, Optional, Sequence, Union

from . import _api, pictures
from .callbacks import CallbackSlot, logger
from .errors import TiravoError, check
from .library import call, text
from .records import (Accuracy, Aoi, CalibrationPoint, CalibrationSetup, ClockOffset,
                      DataQuality, Event, Event32, LocalRecordingStatus, MonitorGeometry, Sample,
                      StandAloneGeometry,
                      StreamStatistics, TrackerInfo, from_record, numpy_dtype, sized,
                      to_record)

try:
    import numpy
except ImportError:  # NumPy is optional
    numpy = None

Address = Union[str, tuple[str, int]]

# The order of an Aoi's fields in AoiDefinitionStruct.
_AOI_ORDER = ("enabled", "name", "group", "position", "fixation_hit", "output_value",
              "output_message", "eye")


def _address(address: Address) -> tuple[str, int]:
    """("host", port) from "host:port" or a pair."""
    if isinstance(address, str):
        host, _, port = address.rpartition(":")
        if not host or not port.isdigit():
            raise ValueError(f"an address is HOST:PORT, not {address!r}")
        return host, int(port)
    host, port = address
    return host, int(port)


def _image_record() -> _api.ImageStruct:
    return _api.ImageStruct()  # all zero, as the C++ constructor makes it


def _found(eye: Any) -> Any:
    """The eye with its valid flag: found when its diameter is above 0."""
    return eye._replace(valid=eye.diameter > 0)


def _to_sample(record: ctypes.Structure) -> Sample:
    """A Sample of a C sample record, with each eye's valid flag and the
    sample's moment on this computer's steady clock."""
    sample = from_record(Sample, record)
    local = c_int64()
    moment = None
    if call("tr_ServerTimeToLocal", int(sample.timestamp), byref(local)) == _api.RC_SUCCESS:
        moment = local.value / 1e6
    return sample._replace(left=_found(sample.left), right=_found(sample.right),
                           local_time=moment)


# The library holds one connection per process: the Tracker that made it,
# while it lasts. Guarded by _owner_lock.
_owner_lock = threading.Lock()
_owner: Optional["weakref.ReferenceType[Tracker]"] = None


class Tracker:
    """A connection to a tracking server.

    The constructor connects (unless ``connect=False``); as a context manager
    the tracker disconnects at the end of the block, also when it raises::

        with tiravo.Tracker(server="127.0.0.1:4444", listen="127.0.0.1:5555") as t:
            print(t.sample())

    The library holds one connection per process, so one Tracker at a time
    is connected: connecting a second one while the first is connected
    raises TiravoError (disconnect the first, or leave its block, first).
    Once the first one's connection has ended (a disconnect, or a lost
    server) another may connect, and the first one's disconnect() then
    leaves the new connection alone.

    At the end of the block a recording that this Tracker started and did
    not stop is stopped (it stays on the server unsaved, with a warning on
    the ``tiravo`` logger), so that the next run finds the recorder free;
    recording() saves a trial's recording at its end.

    Every call whose result is not success raises TiravoError, except where
    a method says what it returns instead (None for "nothing new")."""

    def __init__(self, server: Address = "127.0.0.1:4444", listen: Address = "127.0.0.1:5555",
                 timeout: Optional[int] = None, connect: bool = True) -> None:
        self._server = _address(server)
        self._listen = _address(listen)
        self._timeout = timeout
        self._slots = self._make_slots()
        # Picture records the library refills: each getter frees the buffer
        # of the record it is given, so each keeps its own.
        self._images: dict[str, _api.ImageStruct] = {}
        # Set while tr_Connect runs for this Tracker, and from its own
        # disconnect() on (a loop then ends quietly: the end was asked for).
        self._connecting = False
        self._closed = False
        self._recording_started = False
        if connect:
            self.connect()

    # -- connection ---------------------------------------------------------

    @property
    def server(self) -> str:
        return "%s:%d" % self._server

    @property
    def listen(self) -> str:
        return "%s:%d" % self._listen

    def _call(self, name: str, *arguments: Any, allowed: tuple[int, ...] = ()) -> int:
        return check(name, call(name, *arguments), self.server, self.listen, allowed)

    def connect(self) -> None:
        """Connects to the server. Raises TiravoError when another Tracker
        of this process is connected or connecting: the library has one
        connection."""
        global _owner
        with _owner_lock:
            owner = _owner() if _owner is not None else None
            library_connected = call("tr_IsConnected") == _api.RC_SUCCESS
            if owner is not None and owner is not self and (owner._connecting
                                                            or library_connected):
                raise TiravoError.refused(
                    "tr_Connect",
                    f"the library holds one connection per process, and another Tracker is "
                    f"connected (or connecting) to {owner.server} (listening on {owner.listen})",
                    "disconnect that Tracker (or leave its with block) first, or use it")
            if owner is None and library_connected:
                if _owner is None:
                    raise TiravoError.refused(
                        "tr_Connect",
                        "the library holds one connection per process, and it is connected "
                        "already, through tiravo._api or another package",
                        "disconnect that connection (tr_Disconnect) first")
                # The Tracker that connected was dropped without a disconnect.
                logger.warning("tiravo: ending the connection of a Tracker that was dropped "
                               "while connected")
                call("tr_Disconnect")
            # Claimed before the call, which may wait for the server: this
            # Tracker's disconnect() from another thread ends the attempt.
            _owner = weakref.ref(self)
            self._connecting = True
            self._closed = False
        try:
            if self._timeout is not None:
                call("tr_SetConnectionTimeout", int(self._timeout))
            code = call("tr_Connect", text(self._server[0]), self._server[1],
                        text(self._listen[0]), self._listen[1])
        finally:
            self._connecting = False
        if code != _api.RC_SUCCESS:
            with _owner_lock:
                if self._owns_connection():
                    _owner = None
            raise TiravoError("tr_Connect", code, self.server, self.listen,
                              detail=f"server {self.server}, listening on {self.listen}")

    def _owns_connection(self) -> bool:
        return _owner is not None and _owner() is self

    def disconnect(self) -> None:
        """Ends this Tracker's connection; the library clears every
        callback. A Tracker whose connection has ended and been followed by
        another Tracker's leaves that one alone."""
        global _owner
        with _owner_lock:
            self._closed = True
            self._recording_started = False
            if not self._owns_connection():
                return
            call("tr_Disconnect")
            _owner = None
            for slot in self._slots.values():
                slot.forget()

    @property
    def connected(self) -> bool:
        """True while this Tracker's connection lasts."""
        return self._owns_connection() and call("tr_IsConnected") == _api.RC_SUCCESS

    def __enter__(self) -> "Tracker":
        return self

    def __exit__(self, *exc_info: object) -> None:
        try:
            self._stop_own_recording()
        finally:
            self.disconnect()

    def _stop_own_recording(self) -> None:
        """Stops a recording this Tracker started and left running, so that
        the recorder is free for the next run; its data stays unsaved."""
        if not self._recording_started or not self.connected:
            return
        try:
            self.stop_recording()
        except TiravoError as error:
            logger.warning("tiravo: the recording this Tracker started could not be stopped "
                           "at the end of its block: %s", error)
            return
        logger.warning("tiravo: stopped the recording this Tracker started and left running; "
                       "it stays on the server unsaved (save_data() saves it, clear_recording() "
                       "or discard_leftover_recording() drops it)")

    def _lost(self, call_name: str, detail: str) -> TiravoError:
        """The error of a connection that ended while this Tracker used it."""
        return TiravoError(call_name, _api.RC_NOT_CONNECTED, self.server, self.listen,
                           detail=detail)

    def set_connection_loss_timeout(self, milliseconds: int) -> None:
        self._call("tr_SetConnectionLossTimeout", milliseconds)

    def send_command(self, command: str) -> None:
        self._call("tr_SendCommand", text(command))

    def system_info(self) -> TrackerInfo:
        info = _api.TrackerInfoStruct()
        self._call("tr_GetSystemInfo", byref(info))
        return from_record(TrackerInfo, info)

    def serial_number(self) -> Optional[str]:
        """The tracker's serial number; None when it has none."""
        buffer = ctypes.create_string_buffer(64)
        if self._call("tr_GetSerialNumber", buffer, allowed=(_api.RC_NO_VALID_DATA,)) != 1:
            return None
        return buffer.value.decode("latin-1")

    def current_timestamp(self) -> Optional[int]:
        """The server's clock now, microseconds; None without an estimate."""
        value = c_int64()
        if self._call("tr_GetCurrentTimestamp", byref(value),
                      allowed=(_api.RC_NO_VALID_DATA,)) != 1:
            return None
        return value.value

    def quit_server(self) -> None:
        """Asks the server application to end, then disconnects."""
        self._call("tr_Quit")
        self.disconnect()

    # -- samples and events -------------------------------------------------

    def _newest(self, name: str, record: ctypes.Structure, cls: type) -> Any:
        if self._call(name, byref(record), allowed=(_api.RC_NO_VALID_DATA,)) != 1:
            return None
        return _to_sample(record) if cls is Sample else from_record(cls, record)

    def sample(self) -> Optional[Sample]:
        """The newest sample if it is new since the last call, else None.
        Each eye says whether it was found (``valid``); ``local_time`` is
        the sample's moment in seconds of time.monotonic()'s clock."""
        return self._newest("tr_GetSample", _api.GazeSampleStruct(), Sample)

    def sample32(self) -> Optional[Sample]:
        """As sample(), through tr_GetSample32 (the time stamp a float)."""
        return self._newest("tr_GetSample32", _api.GazeSample32Struct(), Sample)

    def event(self) -> Optional[Event]:
        """The newest fixation event if it is new since the last call."""
        return self._newest("tr_GetEvent", _api.GazeEventStruct(), Event)

    def event32(self) -> Optional[Event32]:
        return self._newest("tr_GetEvent32", _api.GazeEvent32Struct(), Event32)

    def wait_for_sample(self, timeout: float = 5.0) -> Sample:
        """Polls until a new sample comes; TimeoutError after `timeout` s."""
        return _poll(self.sample, timeout, "sample")

    def wait_for_event(self, timeout: float = 5.0) -> Event:
        """Polls until a new fixation event comes. NOX and custom trackers
        detect no fixations after connect until set_event_detection()."""
        return _poll(self.event, timeout, "fixation event")

    def set_event_detection(self, min_duration: int, max_dispersion: int) -> None:
        self._call("tr_SetEventDetectionParameter", min_duration, max_dispersion)

    # The queue of every sample and event.

    def read_samples(self, max_count: int = 4096) -> list[Sample]:
        """Takes up to `max_count` of the oldest unread samples, in order."""
        buffer = (_api.GazeSampleStruct * max_count)()
        count = self._read("tr_ReadSamples", buffer, max_count)
        return [_to_sample(buffer[i]) for i in range(count)]

    def read_events(self, max_count: int = 4096) -> list[Event]:
        buffer = (_api.GazeEventStruct * max_count)()
        count = self._read("tr_ReadEvents", buffer, max_count)
        return [from_record(Event, buffer[i]) for i in range(count)]

    def read_sample_batch(self, max_count: int = 4096) -> "numpy.ndarray":
        """Takes up to `max_count` queued samples as a NumPy structured array
        with the C record's fields (timestamp, leftEye.gazeX, ...)."""
        if numpy is None:
            raise RuntimeError("read_sample_batch needs NumPy (Debian: python3-numpy)")
        buffer = (_api.GazeSampleStruct * max_count)()
        count = self._read("tr_ReadSamples", buffer, max_count)
        return numpy.frombuffer(buffer, dtype=numpy_dtype(_api.GazeSampleStruct),
                                count=count).copy()

    def _read(self, name: str, buffer: ctypes.Array, max_count: int) -> int:
        count = call(name, buffer, max_count)
        if count < 0:
            raise TiravoError(name, -count, self.server, self.listen)
        return count

    def samples(self, timeout: Optional[float] = None, batch: int = 256) -> Iterator[Sample]:
        """Every sample in order, as it arrives, for as long as the
        connection lasts; end the loop with break::

            for sample in tracker.samples():
                if sample.local_time is not None and sample.local_time >= trial_end:
                    break

        A pause in the stream (eye tracking paused, a busy server) is waited
        through; with `timeout`, a pause of more than `timeout` seconds
        raises TimeoutError. When the connection is lost, the samples that
        came before the end are given, then TiravoError (code 101) says so.
        The loop ends quietly only when this Tracker disconnects."""
        quiet_since = time.monotonic()
        given = 0
        while True:
            batch_read = self.read_samples(batch)
            if batch_read:
                given += len(batch_read)
                yield from batch_read
                quiet_since = time.monotonic()
                continue
            if not self.connected:
                # Read once more: what came just before the end is queued.
                rest = self.read_samples(batch)
                if rest:
                    given += len(rest)
                    yield from rest
                    continue
                if self._closed:
                    return
                raise self._lost("tr_ReadSamples",
                                 f"the connection to {self.server} ended while samples() "
                                 f"read the stream ({given} samples came before; the server "
                                 f"stopped answering, or it was disconnected elsewhere)")
            if timeout is not None and time.monotonic() - quiet_since > timeout:
                raise TimeoutError(f"no sample came from {self.server} for {timeout} s "
                                   f"(the connection lasts; {given} samples came before)")
            time.sleep(0.001)

    def set_sample_queue_capacity(self, records: int) -> None:
        self._call("tr_SetSampleQueueCapacity", records)

    def set_event_queue_capacity(self, records: int) -> None:
        self._call("tr_SetEventQueueCapacity", records)

    def stream_statistics(self) -> StreamStatistics:
        record = sized(_api.StreamStatisticsStruct)
        self._call("tr_GetStreamStatistics", byref(record))
        return from_record(StreamStatistics, record)

    def reset_stream_statistics(self) -> None:
        self._call("tr_ResetStreamStatistics")

    # -- callbacks ----------------------------------------------------------

    def _make_slots(self) -> dict[str, CallbackSlot]:
        def picture(record: _api.ImageStruct) -> Any:
            return pictures.from_image(record)

        def slot(name: str, setter: str, thunk: Any, convert: Callable[[Any], Any],
                 replace_needs_removal: bool = False) -> CallbackSlot:
            return CallbackSlot(name, lambda f: call(setter, f), thunk, convert,
                                replace_needs_removal)

        return {
            "sample": slot("sample", "tr_SetSampleCallback", _api.SampleCallback, _to_sample),
            "event": slot("event", "tr_SetEventCallback", _api.EventCallback,
                          lambda r: from_record(Event, r)),
            "calibration": slot("calibration", "tr_SetCalibrationCallback",
                                _api.CalibrationCallback,
                                lambda r: from_record(CalibrationPoint, r)),
            "tracking_monitor": slot("tracking monitor", "tr_SetTrackingMonitorCallback",
                                     _api.ImageCallback, picture, True),
            "eye_image": slot("eye image", "tr_SetEyeImageCallback", _api.ImageCallback,
                              picture, True),
            "scene_video": slot("scene video", "tr_SetSceneVideoCallback", _api.ImageCallback,
                                picture, True),
        }

    def on_sample(self, function: Optional[Callable[[Sample], None]]) -> None:
        """Calls `function` with each new sample on the library's thread
        (None removes it). A busy function skips samples: for every sample,
        read the queue (samples())."""
        self._slots["sample"].install(function)

    def on_event(self, function: Optional[Callable[[Event], None]]) -> None:
        self._slots["event"].install(function)

    def on_calibration_point(self,
                             function: Optional[Callable[[CalibrationPoint], None]]) -> None:
        self._slots["calibration"].install(function)

    def on_tracking_monitor(self, function: Optional[Callable[[Any], None]]) -> None:
        self._slots["tracking_monitor"].install(function)

    def on_eye_image(self, function: Optional[Callable[[Any], None]]) -> None:
        self._slots["eye_image"].install(function)

    def on_scene_video(self, function: Optional[Callable[[Any], None]]) -> None:
        self._slots["scene_video"].install(function)

    # -- connection state ---------------------------------------------------

    def on_connection_state(self,
                            function: Optional[Callable[[int], None]]) -> None:
        """Calls `function` with tiravo.ConnectionState.LOST, STREAM_STALLED
        (samples stopped while the server still answers; the library starts
        the streams again) or STREAM_RESUMED, on a thread of the library
        (None removes it). It must not connect or disconnect. Unlike the data
        callbacks it stays installed after a disconnect, for the library's
        every connection."""
        from .connection_state import on_connection_state
        on_connection_state(function)

    # -- gaze filter --------------------------------------------------------

    def enable_gaze_filter(self) -> None:
        self._call("tr_EnableGazeDataFilter")

    def disable_gaze_filter(self) -> None:
        self._call("tr_DisableGazeDataFilter")

    def configure_filter(self, kind: int, parameters: Sequence[int]) -> None:
        block = (c_int * max(len(parameters), 4))(*parameters)
        self._call("tr_ConfigureFilter", kind, block)

    # -- recording ----------------------------------------------------------

    def start_recording(self) -> None:
        """Starts a recording on the server. A recorder that an earlier run
        left recording (192) or holding an unsaved recording (193, or 131:
        the server ignores the start then) refuses it; see
        discard_leftover_recording()."""
        self._call("tr_StartRecording")
        self._recording_started = True

    def stop_recording(self) -> None:
        self._call("tr_StopRecording")
        self._recording_started = False

    @contextlib.contextmanager
    def recording(self, file_name: str, description: str = "", user: str = "",
                  overwrite: bool = False) -> Iterator[None]:
        """Records the block on the server and saves it as `file_name`::

            with tracker.recording("subject-07", description="session 1"):
                run_trials()

        At the end of the block the recording is stopped and saved
        (save_data()). When the block raises, the recording is stopped and
        kept on the server unsaved, so that nothing is lost or overwritten:
        a warning on the ``tiravo`` logger and a note on the exception say
        so (save it with save_data(), or drop it with clear_recording())."""
        self.start_recording()
        try:
            yield
        except BaseException as error:
            note = ("tiravo: the block raised, so its recording was stopped and kept on the "
                    "server unsaved: save_data() saves it, clear_recording() drops it")
            try:
                self.stop_recording()
            except TiravoError as stop_error:
                note = (f"tiravo: the block raised, and its recording could not be stopped "
                        f"({stop_error}); it was not saved")
            logger.warning("%s", note)
            if hasattr(error, "add_note"):
                error.add_note(note)
            raise
        self.stop_recording()
        self.save_data(file_name, description, user, overwrite)

    def discard_leftover_recording(self) -> Optional[str]:
        """Clears the server's recorder of what an earlier run or another
        program left there, unsaved: a recording still running is stopped,
        a stopped one that was never saved is dropped (its data is lost).
        Returns what was found, "recording" or "stopped", with a warning on
        the ``tiravo`` logger; None when the recorder was empty. Call it
        before a session's first recording when a crashed run may have
        left one."""
        code = self._call("tr_ClearRecordingBuffer",
                          allowed=(_api.RC_RECORDING_EMPTY, _api.RC_RECORDING_RUNNING))
        if code == _api.RC_RECORDING_EMPTY:
            return None
        found = "stopped"
        if code == _api.RC_RECORDING_RUNNING:
            found = "recording"
            self.stop_recording()
            self._call("tr_ClearRecordingBuffer")
        logger.warning("tiravo: the server's recorder %s, left by an earlier run or another "
                       "program: %s (its data is not saved)",
                       "was still recording" if found == "recording"
                       else "held an unsaved recording",
                       "stopped and cleared it" if found == "recording" else "cleared it")
        return found

    def pause_recording(self) -> None:
        self._call("tr_PauseRecording")

    def continue_recording(self, message: str = "") -> None:
        self._call("tr_ContinueRecording", text(message))

    def clear_recording(self) -> None:
        self._call("tr_ClearRecordingBuffer")

    def save_data(self, file_name: str, description: str = "", user: str = "",
                  overwrite: bool = False) -> None:
        """Saves the stopped recording on the server (".trd" added)."""
        self._call("tr_SaveData", text(file_name), text(description), text(user),
                   int(overwrite))

    def remark(self, message: str) -> None:
        """Puts a remark into the recording at the current time."""
        self._call("tr_SendImageMessage", text(message))

    def pause_eyetracking(self) -> None:
        self._call("tr_PauseEyetracking")

    def continue_eyetracking(self) -> None:
        self._call("tr_ContinueEyetracking")

    # -- device settings ----------------------------------------------------

    def set_frame_rate(self, frame_rate: int) -> None:
        self._call("tr_SetFrameRate", frame_rate)

    def set_precision_level(self, level: int) -> None:
        self._call("tr_SetPrecisionLevel", level)

    def set_resolution(self, width: int, height: int) -> None:
        self._call("tr_SetResolution", width, height)

    def set_tracking_parameter(self, eye: int, parameter: int, value: int) -> None:
        self._call("tr_SetTrackingParameter", eye, parameter, value)

    def set_high_performance_mode(self, on: bool) -> None:
        self._call("tr_EnableProcessorHighPerformanceMode" if on
                   else "tr_DisableProcessorHighPerformanceMode")

    # -- calibration and validation -----------------------------------------

    def setup_calibration(self, setup: CalibrationSetup = CalibrationSetup(),
                          **changes: Any) -> None:
        """Stores the set-up of the next calibrations (fields by keyword
        change the given or default set-up)."""
        record = to_record(setup._replace(**changes), _api.CalibrationSetupStruct)
        self._call("tr_SetupCalibration", byref(record))

    def calibration_setup(self) -> CalibrationSetup:
        record = _api.CalibrationSetupStruct()
        self._call("tr_GetCalibrationParameter", byref(record))
        return from_record(CalibrationSetup, record)

    def calibrate(self) -> None:
        """Starts a calibration; with the targets shown (visualization 1)
        it returns when the calibration has ended."""
        self._call("tr_Calibrate")

    def accept_calibration_point(self) -> None:
        self._call("tr_AcceptCalibrationPoint")

    def abort_calibration(self) -> None:
        self._call("tr_AbortCalibration")

    def validate(self) -> None:
        self._call("tr_Validate")

    def accuracy(self, show: bool = False) -> Optional[Accuracy]:
        """The deviations of the last validation; None when none was
        measured. `show` also shows the accuracy picture."""
        record = _api.AccuracyResultStruct()
        if self._call("tr_GetAccuracy", byref(record), int(show),
                      allowed=(_api.RC_NO_VALID_DATA,)) != 1:
            return None
        return from_record(Accuracy, record)

    def wait_for_accuracy(self, timeout: float = 30.0) -> Optional[Accuracy]:
        """Polls accuracy() while the validation has not ended (a validation
        that does not block); TimeoutError after `timeout` s."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                return self.accuracy()
            except TiravoError as error:
                if error.code != _api.RC_NOT_VALIDATED or time.monotonic() > deadline:
                    raise
            time.sleep(0.01)

    def accuracy_image(self) -> pictures.PictureData:
        """The accuracy picture of the last validation (blue, green, red)."""
        record = _image_record()  # the library lends its own buffer here
        self._call("tr_GetAccuracyImage", byref(record))
        return pictures.from_image(record)

    def show_accuracy_monitor(self) -> None:
        self._call("tr_ShowAccuracyMonitor")

    def calibration_point(self, number: int) -> Optional[CalibrationPoint]:
        record = _api.CalibPointStruct()
        return self._newest_point("tr_GetCalibrationPoint", number, byref(record), record=record)

    def current_calibration_point(self) -> Optional[CalibrationPoint]:
        """The point a running calibration or validation shows; None when none runs."""
        record = _api.CalibPointStruct()
        return self._newest_point("tr_GetCurrentCalibrationPoint", byref(record), record=record)

    def _newest_point(self, name: str, *arguments: Any,
                      record: _api.CalibPointStruct) -> Optional[CalibrationPoint]:
        if self._call(name, *arguments, allowed=(_api.RC_NO_VALID_DATA,)) != 1:
            return None
        return from_record(CalibrationPoint, record)

    def change_calibration_point(self, number: int, x: int, y: int) -> None:
        self._call("tr_ChangeCalibrationPoint", number, x, y)

    def reset_calibration_points(self) -> None:
        self._call("tr_ResetCalibrationPoints")

    def save_calibration(self, name: str) -> None:
        self._call("tr_SaveCalibration", text(name))

    def load_calibration(self, name: str) -> None:
        self._call("tr_LoadCalibration", text(name))

    # -- areas of interest and the trigger port -----------------------------

    def define_aoi(self, aoi: Aoi) -> None:
        record = to_record(aoi, _api.AoiDefinitionStruct, _AOI_ORDER)
        self._call("tr_DefineAOI", byref(record))

    def _aoi_call(self, name: str, *arguments: Any) -> bool:
        """True when an AOI matched, False for none."""
        return self._call(name, *arguments, allowed=(_api.RC_NO_VALID_DATA,)) == 1

    def remove_aoi(self, name: str) -> bool:
        return self._aoi_call("tr_RemoveAOI", text(name))

    def enable_aoi(self, name: str) -> bool:
        return self._aoi_call("tr_EnableAOI", text(name))

    def disable_aoi(self, name: str) -> bool:
        return self._aoi_call("tr_DisableAOI", text(name))

    def enable_aoi_group(self, group: str) -> bool:
        return self._aoi_call("tr_EnableAOIGroup", text(group))

    def disable_aoi_group(self, group: str) -> bool:
        return self._aoi_call("tr_DisableAOIGroup", text(group))

    def clear_aois(self) -> bool:
        return self._aoi_call("tr_ClearAOI")

    def aoi_output_value(self) -> int:
        value = c_int()
        self._call("tr_GetAOIOutputValue", byref(value))
        return value.value

    def define_aoi_port(self, address: int = 0x378) -> None:
        self._call("tr_DefineAOIPort", address)

    def release_aoi_port(self) -> None:
        self._call("tr_ReleaseAOIPort")

    def test_ttl(self, value: int) -> None:
        self._call("tr_TestTTL", value)

    def set_aoi_minimum_dwell(self, milliseconds: int) -> None:
        """Entries into and exits from the raw-gaze AOIs count once the gaze
        has stayed in (or out) this long, by the samples' server time; 0
        counts them at once."""
        self._call("tr_SetAOIMinimumDwell", milliseconds)

    # -- pictures -----------------------------------------------------------

    def _picture(self, name: str) -> pictures.PictureData:
        record = self._images.setdefault(name, _image_record())
        self._call(name, byref(record))
        return pictures.from_image(record)

    def tracking_monitor(self) -> pictures.PictureData:
        """The newest tracking monitor picture, 240 x 300 x 3 (blue, green, red)."""
        return self._picture("tr_GetTrackingMonitor")

    def show_tracking_monitor(self) -> None:
        self._call("tr_ShowTrackingMonitor")

    def eye_image(self) -> pictures.PictureData:
        """The newest eye image: grey, height x width."""
        return self._picture("tr_GetEyeImage")

    def show_eye_image_monitor(self) -> None:
        self._call("tr_ShowEyeImageMonitor")

    def scene_video(self) -> pictures.PictureData:
        """The newest scene video frame, height x width x 3 (blue, green, red)."""
        return self._picture("tr_GetSceneVideo")

    def show_scene_video_monitor(self) -> None:
        self._call("tr_ShowSceneVideoMonitor")

    # -- geometry profiles --------------------------------------------------

    def setup_monitor_attached_geometry(self, geometry: MonitorGeometry) -> MonitorGeometry:
        """Stores and selects the profile; returns it as the library left it
        (an inclination below 1 worked out)."""
        record = to_record(geometry, _api.MonitorGeometryStruct)
        self._call("tr_SetupMonitorAttachedGeometry", byref(record))
        return from_record(MonitorGeometry, record)

    def setup_lyn_monitor_attached_geometry(self, values: Sequence[int]) -> None:
        record = _api.LYNMonitorGeometryStruct(*values)
        self._call("tr_SetupLYNMonitorAttachedGeometry", byref(record))

    def setup_stand_alone_mode(self, geometry: StandAloneGeometry) -> None:
        record = to_record(geometry, _api.StandAloneGeometryStruct)
        self._call("tr_SetupStandAloneMode", byref(record))

    def setup_lyn_stand_alone_mode(self, values: Sequence[int]) -> None:
        record = _api.LYNStandAloneGeometryStruct(*values)
        self._call("tr_SetupLYNStandAloneMode", byref(record))

    def monitor_attached_geometry(self, name: str) -> MonitorGeometry:
        record = _api.MonitorGeometryStruct()
        self._call("tr_GetMonitorAttachedGeometry", text(name), byref(record))
        return from_record(MonitorGeometry, record)

    def delete_monitor_attached_geometry(self, name: str) -> None:
        self._call("tr_DeleteMonitorAttachedGeometry", text(name))

    def delete_stand_alone_geometry(self, name: str) -> None:
        self._call("tr_DeleteStandAloneGeometry", text(name))

    def select_geometry_profile(self, name: str) -> None:
        self._call("tr_SetGeometryProfile", text(name))

    def geometry_profiles(self, max_size: int = 65536) -> list[str]:
        """The names of the stand-alone profiles."""
        buffer = ctypes.create_string_buffer(max_size)
        if self._call("tr_GetGeometryProfiles", max_size, buffer,
                      allowed=(_api.RC_NO_VALID_DATA,)) != 1:
            return []
        return [name for name in buffer.value.decode("latin-1").split(";") if name]

    # -- clock and data quality ---------------------------------------------

    # -- local recording (BIDS) ---------------------------------------------

    def start_local_recording(self, dataset: Union[str, "os.PathLike[str]"], subject: str,
                              task: str, session: Optional[str] = None,
                              acquisition: Optional[str] = None, run: int = 0) -> None:
        """Records every sample, fixation and remark on this computer into
        the BIDS dataset folder `dataset` (labels: letters and digits; run 0
        for none) until stop_local_recording or the disconnect;
        tiravo.bids.read_dataset loads it."""
        def label(value: Optional[str]) -> Optional[bytes]:
            return None if value is None else value.encode("utf-8")
        self._call("tr_StartLocalRecording", os.fsencode(dataset), label(subject), label(session),
                   label(task), label(acquisition), run)

    def stop_local_recording(self) -> LocalRecordingStatus:
        """Writes what is queued, closes the files and returns the counts;
        raises TiravoError when a write failed during the recording."""
        self._call("tr_StopLocalRecording", allowed=(_api.RC_NO_VALID_DATA,))
        return self.local_recording_status()

    def local_recording_status(self) -> LocalRecordingStatus:
        """How far the running (or last) local recording got; raises
        TiravoError once a write has failed."""
        record = sized(_api.LocalRecordingStatusStruct)
        self._call("tr_GetLocalRecordingStatus", byref(record))
        return from_record(LocalRecordingStatus, record)

    def clock_offset(self) -> Optional[ClockOffset]:
        """The server clock on this computer's steady clock; None until
        samples and a ping reply have come."""
        record = sized(_api.ClockOffsetStruct)
        if self._call("tr_GetClockOffset", byref(record),
                      allowed=(_api.RC_NO_VALID_DATA,)) != 1:
            return None
        return from_record(ClockOffset, record)

    def start_lsl_outlet(self, name: str, source_id: str = "") -> None:
        """Puts every sample, fixation and remark on the Lab Streaming
        Layer: a gaze stream `name` and a marker stream `name`-markers (see
        the README's "Lab Streaming Layer"). Raises TiravoError with
        RC_LSL_NOT_AVAILABLE when liblsl cannot be loaded."""
        self._call("tr_StartLslOutlet", name.encode(), source_id.encode())

    def stop_lsl_outlet(self) -> None:
        """Ends the LSL streams once what waits has gone out."""
        self._call("tr_StopLslOutlet")

    def lsl_outlet_status(self) -> dict[str, float]:
        """What the outlet sent and lost since its start."""
        record = sized(_api.LslOutletStatusStruct)
        self._call("tr_GetLslOutletStatus", byref(record))
        return {name: getattr(record, name) for name, _ in record._fields_ if name != "size"}

    def server_time_to_local(self, timestamp: int) -> Optional[int]:
        """A server time stamp as microseconds of time.monotonic()'s clock."""
        local = c_int64()
        if self._call("tr_ServerTimeToLocal", timestamp, byref(local),
                      allowed=(_api.RC_NO_VALID_DATA,)) != 1:
            return None
        return local.value

    def data_quality(self) -> Optional[DataQuality]:
        """Precision, loss and accuracy per eye; None while no sample is in
        the window."""
        record = sized(_api.DataQualityStruct)
        if self._call("tr_GetDataQuality", byref(record),
                      allowed=(_api.RC_NO_VALID_DATA,)) != 1:
            return None
        return from_record(DataQuality, record)

    def set_data_quality_window(self, milliseconds: int) -> None:
        self._call("tr_SetDataQualityWindow", milliseconds)

    def set_viewing_geometry(self, width_mm: float, height_mm: float,
                             distance_mm: float) -> None:
        self._call("tr_SetViewingGeometry", width_mm, height_mm, distance_mm)


def _poll(get: Callable[[], Any], timeout: float, what: str) -> Any:
    deadline = time.monotonic() + timeout
    while True:
        value = get()
        if value is not None:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError(f"no new {what} within {timeout} s")
        time.sleep(0.001)
