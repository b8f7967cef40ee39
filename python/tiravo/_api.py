"""The library's C interface as ctypes declarations.

Every record of TiravoAPI.h as a ``ctypes.Structure`` with the header's field
names and layout, every callback type, and every exported function with its
argument and result types. Nothing here adds behaviour: the Python face in
``tiravo`` builds on it.
"""

from __future__ import annotations

import ctypes
import os
import sys
from ctypes import POINTER, c_char, c_char_p, c_double, c_int, c_int64, c_ubyte
from pathlib import Path
from typing import Callable, Optional

# Exports and callbacks are stdcall on 32-bit Windows (WinDLL and WINFUNCTYPE
# there); the platform's default convention elsewhere.
if os.name == "nt":
    _Loader = ctypes.WinDLL
    CALLBACK = ctypes.WINFUNCTYPE
    LIBRARY_FILE = "TiravoAPI.dll"
else:
    _Loader = ctypes.CDLL
    CALLBACK = ctypes.CFUNCTYPE
    LIBRARY_FILE = "libTiravoAPI.dylib" if sys.platform == "darwin" else "libTiravoAPI.so"

# Result codes (the ResultCode enum).
RC_SUCCESS = 1
RC_NO_VALID_DATA = 2
RC_CALIBRATION_ABORTED = 3
RC_COULD_NOT_CONNECT = 100
RC_NOT_CONNECTED = 101
RC_NOT_CALIBRATED = 102
RC_NOT_VALIDATED = 103
RC_SERVER_NOT_STARTED = 104
RC_SERVER_NOT_RESPONDING = 105
RC_WRONG_DEVICE = 111
RC_WRONG_PARAMETER = 112
RC_WRONG_CALIBRATION_METHOD = 113
RC_CREATE_SOCKET = 121
RC_CONNECT_SOCKET = 122
RC_BIND_SOCKET = 123
RC_CLOSE_SOCKET = 124
RC_RESPONSE_TIMEOUT = 131
RC_SERVER_VERSION_TOO_OLD = 133
RC_LOG_NOT_OPENED = 171
RC_SEND_FAILED = 181
RC_RECORDING_EMPTY = 191
RC_RECORDING_RUNNING = 192
RC_RECORDING_STOPPED = 193
RC_RECORDER_NOT_READY = 194
RC_NO_SERVER_INSTALLED = 201
RC_PORT_CHECK_FAILED = 211
RC_PORT_CHECK_ANSWER_1 = 212
RC_PORT_CHECK_ANSWER_3 = 213
RC_PORT_NOT_OPENED = 220
RC_AOI_LIST_ERROR = 222
RC_LOCAL_RECORDING_RUNNING = 230
RC_LOCAL_RECORDING_NOT_WRITTEN = 231
RC_LSL_NOT_AVAILABLE = 232
RC_WAIT_FAILED = 702


class EyeValueStruct(ctypes.Structure):
    _fields_ = [
        ("gazeX", c_double),
        ("gazeY", c_double),
        ("diameter", c_double),
        ("eyePositionX", c_double),
        ("eyePositionY", c_double),
        ("eyePositionZ", c_double),
    ]


class GazeSampleStruct(ctypes.Structure):
    _fields_ = [
        ("timestamp", c_int64),
        ("leftEye", EyeValueStruct),
        ("rightEye", EyeValueStruct),
        ("planeNumber", c_int),
    ]


class GazeSample32Struct(ctypes.Structure):
    _fields_ = [
        ("timestamp", c_double),
        ("leftEye", EyeValueStruct),
        ("rightEye", EyeValueStruct),
        ("planeNumber", c_int),
    ]


class GazeEventStruct(ctypes.Structure):
    _fields_ = [
        ("eventType", c_char),
        ("eye", c_char),
        ("startTime", c_int64),
        ("endTime", c_int64),
        ("duration", c_int64),
        ("positionX", c_double),
        ("positionY", c_double),
    ]


class GazeEvent32Struct(ctypes.Structure):
    _fields_ = [
        ("startTime", c_double),
        ("endTime", c_double),
        ("duration", c_double),
        ("positionX", c_double),
        ("positionY", c_double),
        ("eventType", c_char),
        ("eye", c_char),
    ]


class TrackerInfoStruct(ctypes.Structure):
    _fields_ = [
        ("sampleRate", c_int),
        ("serverMajorVersion", c_int),
        ("serverMinorVersion", c_int),
        ("serverBuildNumber", c_int),
        ("apiMajorVersion", c_int),
        ("apiMinorVersion", c_int),
        ("apiBuildNumber", c_int),
        ("deviceKind", c_int),
    ]


class CalibrationSetupStruct(ctypes.Structure):
    _fields_ = [
        ("method", c_int),
        ("visualization", c_int),
        ("displayDevice", c_int),
        ("speed", c_int),
        ("autoAccept", c_int),
        ("foregroundBrightness", c_int),
        ("backgroundBrightness", c_int),
        ("targetShape", c_int),
        ("targetSize", c_int),
        ("targetFilename", c_char * 256),
    ]


class CalibPointStruct(ctypes.Structure):
    _fields_ = [("number", c_int), ("positionX", c_int), ("positionY", c_int)]


class AccuracyResultStruct(ctypes.Structure):
    _fields_ = [
        ("deviationLeftX", c_double),
        ("deviationLeftY", c_double),
        ("deviationRightX", c_double),
        ("deviationRightY", c_double),
    ]


class ImageStruct(ctypes.Structure):
    # A zero-initialised instance is what the C++ default constructor makes.
    _fields_ = [
        ("imageHeight", c_int),
        ("imageWidth", c_int),
        ("imageSize", c_int),
        ("imageBuffer", POINTER(c_ubyte)),
    ]


class AoiRectStruct(ctypes.Structure):
    _fields_ = [("x1", c_int), ("x2", c_int), ("y1", c_int), ("y2", c_int)]


class AoiDefinitionStruct(ctypes.Structure):
    _fields_ = [
        ("enabled", c_int),
        ("aoiName", c_char * 256),
        ("aoiGroup", c_char * 256),
        ("position", AoiRectStruct),
        ("fixationHit", c_int),
        ("outputValue", c_int),
        ("outputMessage", c_char * 256),
        ("eye", c_char),
    ]


class MonitorGeometryStruct(ctypes.Structure):
    _fields_ = [("setupName", c_char * 256)] + [(f"value{i}", c_int) for i in range(1, 6)]


class StandAloneGeometryStruct(ctypes.Structure):
    _fields_ = [("setupName", c_char * 256)] + [(f"value{i}", c_int) for i in range(1, 7)]


class LYNMonitorGeometryStruct(ctypes.Structure):
    _fields_ = [(f"value{i}", c_int) for i in range(1, 6)]


class LYNStandAloneGeometryStruct(ctypes.Structure):
    _fields_ = [(f"value{i}", c_int) for i in range(1, 7)]


class ClockOffsetStruct(ctypes.Structure):
    _fields_ = [
        ("size", c_int),
        ("bins", c_int),
        ("offsetMicroseconds", c_double),
        ("uncertaintyMicroseconds", c_double),
        ("driftPpm", c_double),
        ("roundTripMicroseconds", c_double),
        ("shortestRoundTripMicroseconds", c_double),
    ]


class LocalRecordingStatusStruct(ctypes.Structure):
    _fields_ = [
        ("size", c_int),
        ("running", c_int),
        ("samplesWritten", c_int64),
        ("eventsWritten", c_int64),
        ("remarksWritten", c_int64),
        ("bytesWritten", c_int64),
        ("samplesLost", c_int64),
        ("eventsLost", c_int64),
        ("remarksLost", c_int64),
        ("error", c_int),
        ("reserved", c_int),
    ]


class LslOutletStatusStruct(ctypes.Structure):
    _fields_ = [
        ("size", c_int),
        ("running", c_int),
        ("samplesSent", c_int64),
        ("markersSent", c_int64),
        ("samplesLost", c_int64),
        ("markersLost", c_int64),
        ("steadyToLslMicroseconds", c_double),
    ]


class EyeQualityStruct(ctypes.Structure):
    _fields_ = [
        ("precisionRms", c_double),
        ("precisionSd", c_double),
        ("precisionRmsDegrees", c_double),
        ("precisionSdDegrees", c_double),
        ("lossPercent", c_double),
        ("accuracyX", c_double),
        ("accuracyY", c_double),
        ("validSamples", c_int),
        ("reserved", c_int),
    ]


class DataQualityStruct(ctypes.Structure):
    _fields_ = [
        ("size", c_int),
        ("windowMilliseconds", c_int),
        ("samples", c_int),
        ("missingSamples", c_int),
        ("leftEye", EyeQualityStruct),
        ("rightEye", EyeQualityStruct),
    ]


class StreamStatisticsStruct(ctypes.Structure):
    _fields_ = [
        ("size", c_int),
        ("reserved", c_int),
        ("datagramsReceived", c_int64),
        ("foreignDatagrams", c_int64),
        ("rejectedDatagrams", c_int64),
        ("kernelDrops", c_int64),
        ("samplesDecoded", c_int64),
        ("samplesMissing", c_int64),
        ("samplesLate", c_int64),
        ("samplesDuplicated", c_int64),
        ("eventsDecoded", c_int64),
        ("sampleQueueOverwrites", c_int64),
        ("eventQueueOverwrites", c_int64),
        ("sampleCallbacksSkipped", c_int64),
        ("eventCallbacksSkipped", c_int64),
        ("sampleQueueCapacity", c_int),
        ("samplesQueued", c_int),
        ("eventQueueCapacity", c_int),
        ("eventsQueued", c_int),
        ("sampleStreamStalls", c_int64),
    ]


# Every record, by its C name.
RECORDS = {
    cls.__name__: cls
    for cls in (
        EyeValueStruct, GazeSampleStruct, GazeSample32Struct, GazeEventStruct,
        GazeEvent32Struct, TrackerInfoStruct, CalibrationSetupStruct, CalibPointStruct,
        AccuracyResultStruct, ImageStruct, AoiRectStruct, AoiDefinitionStruct,
        MonitorGeometryStruct, StandAloneGeometryStruct, LYNMonitorGeometryStruct,
        LYNStandAloneGeometryStruct, ClockOffsetStruct, EyeQualityStruct,
        DataQualityStruct, StreamStatisticsStruct, LocalRecordingStatusStruct,
        LslOutletStatusStruct,
    )
}

# Callback types: each receives one record by value and returns nothing.
SampleCallback = CALLBACK(None, GazeSampleStruct)
EventCallback = CALLBACK(None, GazeEventStruct)
CalibrationCallback = CALLBACK(None, CalibPointStruct)
ImageCallback = CALLBACK(None, ImageStruct)
# Receives one of the connection states below.
ConnectionStateCallback = CALLBACK(None, c_int)
TR_CONNECTION_LOST = 1
TR_STREAM_STALLED = 2
TR_STREAM_RESUMED = 3

_P = POINTER

# name: (result type, argument types). Functions without a result code
# return None (void).
PROTOTYPES: dict[str, tuple[object, list[object]]] = {
    "tr_SetLogger": (c_int, [c_int, c_char_p]),
    "tr_Log": (c_int, [c_char_p]),
    "Test": (c_int, []),
    "tr_Connect": (c_int, [c_char_p, c_int, c_char_p, c_int]),
    "tr_IsConnected": (c_int, []),
    "tr_Disconnect": (c_int, []),
    "tr_SetConnectionTimeout": (None, [c_int]),
    "tr_SendCommand": (c_int, [c_char_p]),
    "tr_GetSystemInfo": (c_int, [_P(TrackerInfoStruct)]),
    "tr_GetSerialNumber": (c_int, [_P(c_char)]),
    "tr_GetCurrentTimestamp": (c_int, [_P(c_int64)]),
    "tr_GetSample": (c_int, [_P(GazeSampleStruct)]),
    "tr_GetSample32": (c_int, [_P(GazeSample32Struct)]),
    "tr_GetEvent": (c_int, [_P(GazeEventStruct)]),
    "tr_GetEvent32": (c_int, [_P(GazeEvent32Struct)]),
    "tr_SetEventDetectionParameter": (c_int, [c_int, c_int]),
    "tr_SetSampleCallback": (None, [SampleCallback]),
    "tr_SetEventCallback": (None, [EventCallback]),
    "tr_SetCalibrationCallback": (None, [CalibrationCallback]),
    "tr_EnableGazeDataFilter": (c_int, []),
    "tr_DisableGazeDataFilter": (c_int, []),
    "tr_ConfigureFilter": (c_int, [c_int, _P(c_int)]),
    "tr_StartRecording": (c_int, []),
    "tr_StopRecording": (c_int, []),
    "tr_PauseRecording": (c_int, []),
    "tr_ContinueRecording": (c_int, [c_char_p]),
    "tr_ClearRecordingBuffer": (c_int, []),
    "tr_SaveData": (c_int, [c_char_p, c_char_p, c_char_p, c_int]),
    "tr_SendImageMessage": (c_int, [c_char_p]),
    "tr_PauseEyetracking": (c_int, []),
    "tr_ContinueEyetracking": (c_int, []),
    "tr_SetFrameRate": (c_int, [c_int]),
    "tr_SetPrecisionLevel": (c_int, [c_int]),
    "tr_SetResolution": (c_int, [c_int, c_int]),
    "tr_SetTrackingParameter": (c_int, [c_int, c_int, c_int]),
    "tr_EnableProcessorHighPerformanceMode": (c_int, []),
    "tr_DisableProcessorHighPerformanceMode": (c_int, []),
    "tr_SetupCalibration": (c_int, [_P(CalibrationSetupStruct)]),
    "tr_Calibrate": (c_int, []),
    "tr_AcceptCalibrationPoint": (c_int, []),
    "tr_AbortCalibration": (c_int, []),
    "tr_Validate": (c_int, []),
    "tr_GetAccuracy": (c_int, [_P(AccuracyResultStruct), c_int]),
    "tr_ShowAccuracyMonitor": (c_int, []),
    "tr_GetAccuracyImage": (c_int, [_P(ImageStruct)]),
    "tr_GetCalibrationParameter": (c_int, [_P(CalibrationSetupStruct)]),
    "tr_GetCalibrationPoint": (c_int, [c_int, _P(CalibPointStruct)]),
    "tr_GetCurrentCalibrationPoint": (c_int, [_P(CalibPointStruct)]),
    "tr_ChangeCalibrationPoint": (c_int, [c_int, c_int, c_int]),
    "tr_ResetCalibrationPoints": (c_int, []),
    "tr_SaveCalibration": (c_int, [c_char_p]),
    "tr_LoadCalibration": (c_int, [c_char_p]),
    "tr_DefineAOI": (c_int, [_P(AoiDefinitionStruct)]),
    "tr_RemoveAOI": (c_int, [c_char_p]),
    "tr_EnableAOI": (c_int, [c_char_p]),
    "tr_DisableAOI": (c_int, [c_char_p]),
    "tr_EnableAOIGroup": (c_int, [c_char_p]),
    "tr_DisableAOIGroup": (c_int, [c_char_p]),
    "tr_ClearAOI": (c_int, []),
    "tr_GetAOIOutputValue": (c_int, [_P(c_int)]),
    "tr_DefineAOIPort": (c_int, [c_int]),
    "tr_ReleaseAOIPort": (c_int, []),
    "tr_TestTTL": (c_int, [c_int]),
    "tr_SetAOIMinimumDwell": (c_int, [c_int]),
    "tr_ShowTrackingMonitor": (c_int, []),
    "tr_GetTrackingMonitor": (c_int, [_P(ImageStruct)]),
    "tr_SetTrackingMonitorCallback": (None, [ImageCallback]),
    "tr_GetEyeImage": (c_int, [_P(ImageStruct)]),
    "tr_ShowEyeImageMonitor": (c_int, []),
    "tr_SetEyeImageCallback": (None, [ImageCallback]),
    "tr_GetSceneVideo": (c_int, [_P(ImageStruct)]),
    "tr_ShowSceneVideoMonitor": (c_int, []),
    "tr_SetSceneVideoCallback": (None, [ImageCallback]),
    "tr_Start": (c_int, [c_int]),
    "tr_Quit": (c_int, []),
    "tr_SetupMonitorAttachedGeometry": (c_int, [_P(MonitorGeometryStruct)]),
    "tr_SetupLYNMonitorAttachedGeometry": (c_int, [_P(LYNMonitorGeometryStruct)]),
    "tr_SetupStandAloneMode": (c_int, [_P(StandAloneGeometryStruct)]),
    "tr_SetupLYNStandAloneMode": (c_int, [_P(LYNStandAloneGeometryStruct)]),
    "tr_GetMonitorAttachedGeometry": (c_int, [c_char_p, _P(MonitorGeometryStruct)]),
    "tr_DeleteMonitorAttachedGeometry": (c_int, [c_char_p]),
    "tr_DeleteStandAloneGeometry": (c_int, [c_char_p]),
    "tr_SetGeometryProfile": (c_int, [c_char_p]),
    "tr_GetGeometryProfiles": (c_int, [c_int, _P(c_char)]),
    "tr_SetConnectionLossTimeout": (c_int, [c_int]),
    "tr_GetClockOffset": (c_int, [_P(ClockOffsetStruct)]),
    "tr_ServerTimeToLocal": (c_int, [c_int64, _P(c_int64)]),
    "tr_GetDataQuality": (c_int, [_P(DataQualityStruct)]),
    "tr_SetDataQualityWindow": (c_int, [c_int]),
    "tr_SetViewingGeometry": (c_int, [c_double, c_double, c_double]),
    "tr_ReadSamples": (c_int, [_P(GazeSampleStruct), c_int]),
    "tr_ReadEvents": (c_int, [_P(GazeEventStruct), c_int]),
    "tr_SetSampleQueueCapacity": (c_int, [c_int]),
    "tr_SetEventQueueCapacity": (c_int, [c_int]),
    "tr_GetStreamStatistics": (c_int, [_P(StreamStatisticsStruct)]),
    "tr_ResetStreamStatistics": (c_int, []),
    "tr_StartLslOutlet": (c_int, [c_char_p, c_char_p]),
    "tr_StopLslOutlet": (c_int, []),
    "tr_GetLslOutletStatus": (c_int, [_P(LslOutletStatusStruct)]),
    "tr_GetResultCodeName": (c_char_p, [c_int]),
    "tr_GetResultCodeText": (c_char_p, [c_int]),
    "tr_SetConnectionStateCallback": (None, [ConnectionStateCallback]),
    "tr_StartLocalRecording": (c_int, [c_char_p, c_char_p, c_char_p, c_char_p, c_char_p, c_int]),
    "tr_StopLocalRecording": (c_int, []),
    "tr_GetLocalRecordingStatus": (c_int, [_P(LocalRecordingStatusStruct)]),
}

# Exports whose symbol is not their plain name: the Windows DLL exports
# tr_ShowAccuracyMonitor under its decorated C++ name.
_SYMBOLS = {"tr_ShowAccuracyMonitor": "?tr_ShowAccuracyMonitor@@YGHXZ"} if os.name == "nt" else {}


class LibraryNotFoundError(OSError):
    """The library could not be loaded from any of the places searched."""


def library_candidates() -> list[str]:
    """Where the library is looked for, in order: the TIRAVO_LIBRARY setting,
    the package's own folder, then the loader's search path (a bare name)."""
    places = []
    setting = os.environ.get("TIRAVO_LIBRARY")
    if setting:
        places.append(setting)
    places.append(str(Path(__file__).resolve().parent / LIBRARY_FILE))
    places.append(LIBRARY_FILE)
    return places


def load_library() -> ctypes.CDLL:
    """Loads the library from the first place that has it and declares every
    export it has; raises LibraryNotFoundError naming each place tried."""
    tried = []
    for place in library_candidates():
        is_path = os.sep in place or (os.altsep is not None and os.altsep in place)
        if is_path and not os.path.exists(place):
            tried.append(f"{place} (no such file)")
            continue
        try:
            library = _Loader(place)
        except OSError as error:
            tried.append(f"{place} ({error})")
            continue
        declare(library)
        return library
    raise LibraryNotFoundError(
        "the Tiravo library could not be loaded; looked in: " + "; ".join(tried)
        + ". Set TIRAVO_LIBRARY to the path of " + LIBRARY_FILE)


def declare(library: ctypes.CDLL) -> None:
    """Sets the argument and result types of every export the library has;
    an export it lacks stays missing (see has())."""
    for name, (result, arguments) in PROTOTYPES.items():
        try:
            function = getattr(library, _SYMBOLS.get(name, name))
        except AttributeError:
            continue
        function.restype = result
        function.argtypes = arguments
        setattr(library, name, function)


_library: Optional[ctypes.CDLL] = None


def library() -> ctypes.CDLL:
    """The loaded library, loaded at the first use."""
    global _library
    if _library is None:
        _library = load_library()
    return _library


def has(name: str) -> bool:
    """Whether the loaded library exports the function `name`."""
    try:
        getattr(library(), _SYMBOLS.get(name, name))
    except AttributeError:
        return False
    return True


def function(name: str) -> Callable[..., object]:
    """The declared export `name` of the loaded library."""
    return getattr(library(), name)


