"""Result codes as exceptions, with the project's texts of what each means."""

from __future__ import annotations

from dataclasses import dataclass
from functools import lru_cache
from pathlib import Path
from typing import Optional

from . import _api


@dataclass(frozen=True)
class ResultText:
    name: str
    meaning: str
    advice: str


@dataclass(frozen=True)
class _Entry:
    code: Optional[int]  # None: every code the table does not hold
    call: str  # "": any call
    text: ResultText


def _parse(text: str) -> list[_Entry]:
    """Reads result_messages.txt: a head line "CODE NAME [CALL]" or "* NAME",
    then a "meaning: " and a "try: " line."""
    lines = iter(line for line in text.splitlines() if line and not line.startswith("#"))
    entries = []
    for head in lines:
        meaning = next(lines, "").removeprefix("meaning: ")
        advice = next(lines, "").removeprefix("try: ")
        if head.startswith("* "):
            entries.append(_Entry(None, "", ResultText(head[2:], meaning, advice)))
        else:
            code, name, *call = head.split(" ", 2)
            entries.append(_Entry(int(code), call[0] if call else "",
                                  ResultText(name, meaning, advice)))
    return entries


@lru_cache(maxsize=1)
def _table() -> list[_Entry]:
    return _parse((Path(__file__).parent / "result_messages.txt").read_text(encoding="utf-8"))


def describe(code: int, call: str = "") -> ResultText:
    """The texts of `code` as `call` returned it (some codes mean more from
    one call); a code not in the table gets the generic entry."""
    general = unknown = None
    for entry in _table():
        if entry.code is None:
            unknown = entry.text
        elif entry.code == code:
            if entry.call and entry.call == call:
                return entry.text
            if not entry.call and general is None:
                general = entry.text
    return general or unknown or ResultText("unknown code", "", "")


def _fill(text: str, server: str, listen: str) -> str:
    return text.replace("{server}", server).replace("{listen}", listen)


class TiravoError(Exception):
    """A library call returned a result other than success.

    ``code`` is the result code, ``name`` its RC_ name, ``meaning`` and
    ``advice`` what it means and what to try, ``call`` the C function."""

    def __init__(self, call: str, code: int, server: str = "the server",
                 listen: str = "this computer") -> None:
        text = describe(code, call)
        self.call = call
        self.code = code
        self.name = text.name
        self.meaning = _fill(text.meaning, server, listen)
        self.advice = _fill(text.advice, server, listen)
        super().__init__(f"{call} failed with code {code} ({self.name}): {self.meaning}; "
                         f"try: {self.advice}")


def check(call: str, code: int, server: str = "the server", listen: str = "this computer",
          allowed: tuple[int, ...] = ()) -> int:
    """Returns `code` when it is success or one of `allowed`, else raises
    TiravoError for it."""
    if code == _api.RC_SUCCESS or code in allowed:
        return code
    raise TiravoError(call, code, server, listen)
