"""Result codes as exceptions: the library's own name and meaning of each
code (tr_GetResultCodeName, tr_GetResultCodeText), and what to try from
Python."""

from __future__ import annotations

from dataclasses import dataclass
from typing import Optional

from . import _api


@dataclass(frozen=True)
class ResultText:
    name: str
    meaning: str
    advice: str


# What to try from Python, for the codes where the package knows more than
# the code says: by (call, code), then by code. {server} and {listen} stand
# for the Tracker's addresses. The meaning of each code is the library's.
_CONNECT_ADVICE = ("is a tracking server running at {server}, and set to send to {listen}? "
                   "Tracker(server=..., listen=...) names both; a slow server may need a "
                   "longer timeout=")
_LEFTOVER_ADVICE = ("an earlier run or another program left it: "
                    "tracker.discard_leftover_recording() stops and clears it (its data is "
                    "lost), or save it first with save_data()")
_ADVICE = {
    ("tr_SaveData", _api.RC_RESPONSE_TIMEOUT):
        "the server does not confirm a save it refuses: a file name that exists already "
        "(unless overwrite=True) or one it cannot use, such as one with a folder in it; the "
        "recording stays on the server unsaved: save under another plain name, or with "
        "overwrite=True",
    ("tr_StartRecording", _api.RC_RESPONSE_TIMEOUT):
        "the recorder may hold a stopped recording that was never saved; " + _LEFTOVER_ADVICE,
    ("tr_StartRecording", _api.RC_RECORDING_RUNNING): _LEFTOVER_ADVICE,
    ("", _api.RC_RECORDING_STOPPED): _LEFTOVER_ADVICE,
    ("", _api.RC_COULD_NOT_CONNECT): _CONNECT_ADVICE,
    ("", _api.RC_SERVER_NOT_STARTED): _CONNECT_ADVICE,
    ("", _api.RC_SERVER_NOT_RESPONDING): _CONNECT_ADVICE,
    ("", _api.RC_NO_SERVER_INSTALLED): _CONNECT_ADVICE,
    ("", _api.RC_BIND_SOCKET):
        "{listen} is in use or not an address of this computer: give another listen=",
    ("", _api.RC_PORT_NOT_OPENED):
        "check the port device that TIRAVO_PORT_DEVICE names and your permission to write to "
        "it; TIRAVO_PORT_DEVICE=none runs the AOIs without a port",
    ("", _api.RC_LSL_NOT_AVAILABLE):
        "install liblsl (see the README's \"Lab Streaming Layer\") or name it in "
        "TIRAVO_LSL_LIBRARY",
    ("", _api.RC_NOT_CONNECTED): "connect again once the server at {server} answers",
    ("", _api.RC_RESPONSE_TIMEOUT):
        "the server at {server} may be busy, stopped or no longer sending to {listen}",
}

_NAMES = {value: name for name, value in vars(_api).items()
          if name.startswith("RC_") and isinstance(value, int)}


def _library_text(export: str, code: int) -> Optional[str]:
    """A text of the library about `code`; None when the loaded library
    lacks the export."""
    if not _api.has(export):
        return None
    text = _api.function(export)(code)
    return text.decode("latin-1") if text else ""


def describe(code: int, call: str = "") -> ResultText:
    """The name and meaning of `code` as the library gives them, and what
    to try when `call` returned it ("" when the package has no advice)."""
    name = _library_text("tr_GetResultCodeName", code)
    meaning = _library_text("tr_GetResultCodeText", code)
    if name is None:  # a library older than the texts
        name = _NAMES.get(code, "unknown code")
        meaning = ""
    advice = _ADVICE.get((call, code)) or _ADVICE.get(("", code), "")
    return ResultText(name, meaning, advice)


def _fill(text: str, server: str, listen: str) -> str:
    return text.replace("{server}", server).replace("{listen}", listen)


class TiravoError(Exception):
    """A library call returned a result other than success, or the package
    refused a call before it reached the library.

    ``code`` is the result code (0 when the package refused the call),
    ``name`` its RC_ name and ``meaning`` what it means, both the library's
    own texts; ``detail`` what the package knows about this failure,
    ``advice`` what to try ("" when there is nothing particular), ``call``
    the C function."""

    def __init__(self, call: str, code: int, server: str = "the server",
                 listen: str = "this computer", detail: str = "") -> None:
        text = describe(code, call)
        self.call = call
        self.code = code
        self.name = text.name
        self.meaning = text.meaning
        self.detail = detail
        self.advice = _fill(text.advice, server, listen)
        message = f"{call} failed with code {code} ({self.name}): {self.meaning}"
        if detail:
            message += f"; {detail}"
        if self.advice:
            message += f"; try: {self.advice}"
        super().__init__(message)

    @classmethod
    def refused(cls, call: str, reason: str, advice: str = "") -> "TiravoError":
        """The package's own refusal of `call` (code 0), saying why."""
        error = cls.__new__(cls)
        error.call = call
        error.code = 0
        error.name = "refused by the tiravo package"
        error.meaning = reason
        error.detail = ""
        error.advice = advice
        Exception.__init__(error, f"{call} refused: {reason}" + (f"; try: {advice}" if advice
                                                                  else ""))
        return error


def check(call: str, code: int, server: str = "the server", listen: str = "this computer",
          allowed: tuple[int, ...] = ()) -> int:
    """Returns `code` when it is success or one of `allowed`, else raises
    TiravoError for it."""
    if code == _api.RC_SUCCESS or code in allowed:
        return code
    raise TiravoError(call, code, server, listen)
