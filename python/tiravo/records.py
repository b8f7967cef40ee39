"""Python forms of the library's records: named tuples with Python names,
made from and turned into the ctypes records of ``tiravo._api``."""

from __future__ import annotations

import ctypes
import functools
import typing
from typing import NamedTuple, Optional


class EyeValues(NamedTuple):
    """One eye in one sample; a value the sample does not carry is -1.0.

    ``valid``: the tracker found the eye in this sample. An eye it did not
    find (closed in a blink, looking away, out of the camera's view) comes
    with the diameter 0 and gaze (0.0, 0.0), which is no gaze position; an
    eye the sample does not carry (the other eye of a monocular tracker)
    with -1.0 everywhere. So an eye is valid exactly when its diameter is
    above 0."""
    gaze_x: float
    gaze_y: float
    diameter: float
    eye_position_x: float
    eye_position_y: float
    eye_position_z: float
    valid: bool = False


class Sample(NamedTuple):
    """A gaze sample; ``timestamp`` in microseconds of the server clock.

    ``local_time``: the moment of the sample in seconds of this computer's
    steady clock, the clock of ``time.monotonic()`` (on Linux also that of
    ``time.perf_counter()``, which PsychoPy's clock reads), through the
    library's estimate of the server clock (tr_ServerTimeToLocal); None while
    there is no estimate yet (the first quarter second of a connection) or
    when the sample is read after the connection ended."""
    timestamp: int
    left: EyeValues
    right: EyeValues
    plane_number: int
    local_time: Optional[float] = None


class Event(NamedTuple):
    """A fixation start (``end_time`` 0) or end; times in microseconds."""
    event_type: str
    eye: str
    start_time: int
    end_time: int
    duration: int
    x: float
    y: float


class Event32(NamedTuple):
    """The event of tr_GetEvent32: the times as floats."""
    start_time: float
    end_time: float
    duration: float
    x: float
    y: float
    event_type: str
    eye: str


class TrackerInfo(NamedTuple):
    sample_rate: int
    server_major_version: int
    server_minor_version: int
    server_build_number: int
    api_major_version: int
    api_minor_version: int
    api_build_number: int
    device_kind: int


class CalibrationPoint(NamedTuple):
    """A calibration or validation point; (-1, -1, -1) marks the end of a run."""
    number: int
    x: int
    y: int


class Accuracy(NamedTuple):
    """Deviations of the last validation; -1.0 where none was measured."""
    left_x: float
    left_y: float
    right_x: float
    right_y: float


class CalibrationSetup(NamedTuple):
    """How calibrations run; the defaults are the library's."""
    method: int = 5
    visualization: int = 1
    display_device: int = 0
    speed: int = 0
    auto_accept: int = 1
    foreground_brightness: int = 250
    background_brightness: int = 230
    target_shape: int = 2
    target_size: int = 20
    target_filename: str = ""


class AoiRect(NamedTuple):
    x1: int
    x2: int
    y1: int
    y2: int


class Aoi(NamedTuple):
    """An area of interest."""
    name: str
    position: AoiRect
    group: str = ""
    enabled: int = 1
    fixation_hit: int = 0
    output_value: int = 0
    output_message: str = ""
    eye: str = "l"


class MonitorGeometry(NamedTuple):
    setup_name: str
    value1: int
    value2: int
    value3: int
    value4: int
    value5: int


class StandAloneGeometry(NamedTuple):
    setup_name: str
    value1: int
    value2: int
    value3: int
    value4: int
    value5: int
    value6: int


class ClockOffset(NamedTuple):
    bins: int
    offset_microseconds: float
    uncertainty_microseconds: float
    drift_ppm: float
    round_trip_microseconds: float
    shortest_round_trip_microseconds: float


class LocalRecordingStatus(NamedTuple):
    running: int
    samples_written: int
    events_written: int
    remarks_written: int
    bytes_written: int
    samples_lost: int
    events_lost: int
    remarks_lost: int
    error: int


class EyeQuality(NamedTuple):
    precision_rms: float
    precision_sd: float
    precision_rms_degrees: float
    precision_sd_degrees: float
    loss_percent: float
    accuracy_x: float
    accuracy_y: float
    valid_samples: int


class DataQuality(NamedTuple):
    window_milliseconds: int
    samples: int
    missing_samples: int
    left: EyeQuality
    right: EyeQuality


class StreamStatistics(NamedTuple):
    datagrams_received: int
    foreign_datagrams: int
    rejected_datagrams: int
    kernel_drops: int
    samples_decoded: int
    samples_missing: int
    samples_late: int
    samples_duplicated: int
    events_decoded: int
    sample_queue_overwrites: int
    event_queue_overwrites: int
    sample_callbacks_skipped: int
    event_callbacks_skipped: int
    sample_queue_capacity: int
    samples_queued: int
    event_queue_capacity: int
    events_queued: int
    sample_stream_stalls: int


# Fields of the C records that the Python forms leave out: the size the
# caller sets and the reserved zeros.
_SKIPPED = ("size", "reserved")

T = typing.TypeVar("T", bound=tuple)


@functools.lru_cache(maxsize=None)
def _plan(cls: type, record_type: type) -> tuple[tuple[str, object], ...]:
    """For each field of `cls`, the C field it comes from and the named
    tuple of a nested record (None for a plain value)."""
    hints = typing.get_type_hints(cls)
    fields = [(name, kind) for name, kind, *_ in record_type._fields_ if name not in _SKIPPED]
    plan = []
    for field, (name, kind) in zip(cls._fields, fields):
        is_record = isinstance(kind, type) and issubclass(kind, ctypes.Structure)
        plan.append((name, hints[field] if is_record else None))
    return tuple(plan)


def from_record(cls: type[T], record: ctypes.Structure) -> T:
    """The named tuple `cls` of a C record whose fields (less size and
    reserved) come in the same order; nested records become the nested
    named tuples, texts and chars become str."""
    values = []
    for name, nested in _plan(cls, type(record)):
        value = getattr(record, name)
        if nested is not None:
            value = from_record(nested, value)
        elif isinstance(value, bytes):
            value = value.decode("latin-1")
        values.append(value)
    return cls(*values)


def to_record(value: tuple, record_type: type[ctypes.Structure],
              order: typing.Sequence[str] = ()) -> ctypes.Structure:
    """The C record of a named tuple whose fields come in the record's
    order, or in `order` (the tuple's field names in the record's order)."""
    record = record_type()
    names = [name for name, *_ in record_type._fields_ if name not in _SKIPPED]
    fields = order or value._fields
    for name, field in zip(names, fields):
        item = getattr(value, field)
        current = getattr(record, name)
        if isinstance(current, ctypes.Structure):
            item = to_record(item, type(current))
        elif isinstance(item, str):
            item = item.encode("latin-1")
        setattr(record, name, item)
    return record


def sized(record_type: type[ctypes.Structure]) -> ctypes.Structure:
    """A record of an extension export with its size field set."""
    record = record_type()
    record.size = ctypes.sizeof(record_type)
    return record


def numpy_dtype(record_type: type[ctypes.Structure]) -> typing.Any:
    """The NumPy structured type of a C record: its field names, offsets
    and size, nested records nested."""
    import numpy

    def of(kind: typing.Any) -> typing.Any:
        if isinstance(kind, type) and issubclass(kind, ctypes.Structure):
            return numpy_dtype(kind)
        if isinstance(kind, type) and issubclass(kind, ctypes.Array):
            return (of(kind._type_), (kind._length_,))
        return numpy.dtype(kind)

    names = [name for name, *_ in record_type._fields_]
    return numpy.dtype({
        "names": names,
        "formats": [of(kind) for _, kind, *_ in record_type._fields_],
        "offsets": [getattr(record_type, name).offset for name in names],
        "itemsize": ctypes.sizeof(record_type),
    })
