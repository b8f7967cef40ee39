"""Calls on the library as a whole, needing no connection."""

from __future__ import annotations

from typing import Any

from . import _api
from .errors import check


def call(name: str, *arguments: Any) -> Any:
    """Calls the export `name`; AttributeError when the loaded library
    lacks it."""
    return _api.function(name)(*arguments)


def text(value: str) -> bytes:
    """A Python text as the library's 8-bit text."""
    return value.encode("latin-1")


def test() -> int:
    """Test(): 42 when the library loads and can be called."""
    return call("Test")


def set_logger(level: int, file_name: str) -> None:
    """Opens the library's log file with the mask `level` (0..31)."""
    check("tr_SetLogger", call("tr_SetLogger", level, text(file_name)))


def log(message: str) -> None:
    """Writes a line to the log file, or carries out a keyword command."""
    check("tr_Log", call("tr_Log", text(message)))


def start_server(application: int) -> None:
    """Starts a tracking server application installed on this computer
    (0 Tiravo, 1 Varnel-Server, 2 TiravoNX-Server)."""
    check("tr_Start", call("tr_Start", application))
