"""Tiravo eye trackers from Python.

``tiravo.Tracker`` connects to a tracking server and has a method for each of
the library's calls; ``tiravo.Simulator`` starts the tracker simulator. A
call that does not succeed raises ``tiravo.TiravoError`` with the result
code and the library's own name and meaning of it, and what to try where
the package knows. ``tiravo._api`` is the C interface itself (ctypes
records and functions).

The library is looked for in this order: the TIRAVO_LIBRARY setting, this
package's folder, the loader's search path.
"""

from ._api import LibraryNotFoundError
from .connection_state import ConnectionState
from .errors import ResultText, TiravoError, describe
from .library import log, set_logger, start_server, test
from .pictures import Picture
from .records import (Accuracy, Aoi, AoiRect, CalibrationPoint, CalibrationSetup, ClockOffset,
                      DataQuality, Event, Event32, EyeQuality, EyeValues, LocalRecordingStatus,
                      MonitorGeometry, Sample,
                      StandAloneGeometry, StreamStatistics, TrackerInfo)
from .simulator import Simulator, find_simulator
from .tracker import Tracker

__all__ = [
    "Accuracy", "Aoi", "AoiRect", "CalibrationPoint", "CalibrationSetup", "ClockOffset",
    "ConnectionState",
    "DataQuality", "Event", "Event32", "EyeQuality", "EyeValues", "LibraryNotFoundError",
    "LocalRecordingStatus",
    "MonitorGeometry", "Picture", "ResultText", "Sample", "Simulator", "StandAloneGeometry",
    "StreamStatistics", "TiravoError", "Tracker", "TrackerInfo", "describe", "find_simulator",
    "log", "set_logger", "start_server", "test",
]
