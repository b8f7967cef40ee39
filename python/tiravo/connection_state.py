"""What the library tells about a connection: lost, sample stream stalled,
stream resumed (tr_SetConnectionStateCallback).

The library keeps one such function for the whole process, across
connections, so the package keeps its ctypes wrapper here, not on a
Tracker that may be gone while the library still calls it."""

from __future__ import annotations

import enum
from typing import Callable, Optional, Union

from . import _api
from .callbacks import CallbackSlot
from .library import call


class ConnectionState(enum.IntEnum):
    LOST = _api.TR_CONNECTION_LOST
    STREAM_STALLED = _api.TR_STREAM_STALLED
    STREAM_RESUMED = _api.TR_STREAM_RESUMED


def _state(value: int) -> Union[ConnectionState, int]:
    try:
        return ConnectionState(value)
    except ValueError:  # a state of a later library
        return value


_slot = CallbackSlot("connection state",
                     lambda thunk: call("tr_SetConnectionStateCallback", thunk),
                     _api.ConnectionStateCallback, _state)


def on_connection_state(function: Optional[Callable[[ConnectionState], None]]) -> None:
    """Calls `function` with each ConnectionState on the library's own
    thread (None removes it); it stays installed across connections."""
    _slot.install(function)
