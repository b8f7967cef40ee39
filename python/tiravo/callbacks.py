"""Python functions as library callbacks.

Each installed function is wrapped in a ctypes callback that the package
holds for as long as the library may call it. Exceptions never go back into
the library's threads: they are logged on the "tiravo" logger."""

from __future__ import annotations

import logging
import threading
from typing import Any, Callable, Optional

logger = logging.getLogger("tiravo")

# Set while this thread runs a callback: a callback that replaces or removes
# itself must not release the ctypes function it is running in.
_delivering = threading.local()


class CallbackSlot:
    """One of the library's callback setters and the function it holds.

    `setter` is the export, `thunk_type` its ctypes callback type, `convert`
    turns the record the library passes into what the function gets.
    `replace_needs_removal`: the setter ignores a new callback while one is
    set, so a replacement removes the old one first."""

    def __init__(self, name: str, setter: Callable[[Any], None], thunk_type: Any,
                 convert: Callable[[Any], Any], replace_needs_removal: bool = False) -> None:
        self.name = name
        self._setter = setter
        self._thunk_type = thunk_type
        self._convert = convert
        self._replace_needs_removal = replace_needs_removal
        self._function: Optional[Callable[[Any], None]] = None
        self._thunk: Any = None
        self._retired: list[Any] = []  # replaced from inside a callback

    @property
    def function(self) -> Optional[Callable[[Any], None]]:
        return self._function

    def install(self, function: Optional[Callable[[Any], None]]) -> None:
        """Installs `function`, or removes the callback for None. Once this
        returns, the function it replaces is not called again and is
        released."""
        old = self._thunk
        if function is None:
            self._setter(self._thunk_type())
            self._function = self._thunk = None
        else:
            if self._replace_needs_removal and old is not None:
                self._setter(self._thunk_type())
            thunk = self._thunk_type(self._deliver(function))
            self._setter(thunk)
            self._function, self._thunk = function, thunk
        self._release(old)

    def forget(self) -> None:
        """Drops the function after the library cleared its callbacks (at
        the disconnect)."""
        old, self._function, self._thunk = self._thunk, None, None
        self._release(old)

    def _release(self, old: Any) -> None:
        if getattr(_delivering, "active", False):
            self._retired.append(old)  # released by the next change outside
        else:
            self._retired.clear()

    def _deliver(self, function: Callable[[Any], None]) -> Callable[[Any], None]:
        convert, name = self._convert, self.name

        def deliver(record: Any) -> None:
            _delivering.active = True
            try:
                function(convert(record))
            except BaseException:  # never into the library's thread
                logger.exception("the %s callback %r raised", name, function)
            finally:
                _delivering.active = False

        return deliver
