"""Starts the tiravo-sim program on free loopback ports, for development and
tests without a tracker."""

from __future__ import annotations

import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Optional, Sequence

from . import _api

PROGRAM = "tiravo-sim.exe" if os.name == "nt" else "tiravo-sim"
_LISTENING = re.compile(r"tiravo-sim: listening on 127\.0\.0\.1:(\d+)")


def simulator_candidates() -> list[str]:
    """Where tiravo-sim is looked for, in order: the TIRAVO_SIMULATOR
    setting, beside the library the package loads (an install's bin/, a
    build folder's sim/), the source tree's build/default, then PATH."""
    places = []
    setting = os.environ.get("TIRAVO_SIMULATOR")
    if setting:
        places.append(setting)
    for library in _api.library_candidates():
        if os.path.exists(library):
            folder = Path(library).resolve().parent
            places += [str(folder.parent / "bin" / PROGRAM), str(folder.parent / "sim" / PROGRAM)]
    source_tree = Path(__file__).resolve().parent.parent.parent
    places.append(str(source_tree / "build" / "default" / "sim" / PROGRAM))
    found = shutil.which(PROGRAM)
    if found:
        places.append(found)
    return places


def find_simulator() -> str:
    places = simulator_candidates()
    for place in places:
        if os.path.isfile(place) and os.access(place, os.X_OK):
            return place
    raise FileNotFoundError("tiravo-sim not found; looked in: " + "; ".join(places)
                            + ". Set TIRAVO_SIMULATOR to its path")


def free_udp_port() -> int:
    """A UDP port on 127.0.0.1 that is free now."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Simulator:
    """A running tiravo-sim. ``server`` is where it listens, ``listen``
    where it sends (give both to Tracker)::

        with tiravo.Simulator(device="LYN", rate=500) as sim:
            with tiravo.Tracker(server=sim.server, listen=sim.listen) as tracker:
                ...

    `data_dir` is where it saves recordings (the current folder when None);
    `arguments` are further options of tiravo-sim (see its --help)."""

    def __init__(self, device: str = "LYN", rate: int = 500,
                 data_dir: Optional[os.PathLike | str] = None,
                 arguments: Sequence[str] = (), program: Optional[str] = None,
                 start_timeout: float = 10.0) -> None:
        self.program = program or find_simulator()
        self.listen_port = free_udp_port()
        command = [self.program, "--device", device, "--rate", str(rate),
                   "--listen", "127.0.0.1:0", "--reply", f"127.0.0.1:{self.listen_port}"]
        if data_dir is not None:
            command += ["--data-dir", str(data_dir)]
        command += list(arguments)
        self._output = tempfile.TemporaryFile(mode="w+")
        self._process: Optional[subprocess.Popen] = subprocess.Popen(
            command, stdin=subprocess.DEVNULL, stdout=self._output, stderr=subprocess.STDOUT)
        self.port = self._wait_for_port(start_timeout)

    def _wait_for_port(self, timeout: float) -> int:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = _LISTENING.search(self.output())
            if found:
                return int(found.group(1))
            if self._process is not None and self._process.poll() is not None:
                break
            time.sleep(0.02)
        output = self.output()
        self.stop()
        raise RuntimeError(f"tiravo-sim did not start: {output.strip() or 'no output'}")

    @property
    def server(self) -> str:
        """Where the simulator listens: give it to Tracker(server=...)."""
        return f"127.0.0.1:{self.port}"

    @property
    def listen(self) -> str:
        """Where the simulator sends to: give it to Tracker(listen=...)."""
        return f"127.0.0.1:{self.listen_port}"

    def output(self) -> str:
        """What the program has printed so far."""
        self._output.flush()
        self._output.seek(0)
        return self._output.read()

    @property
    def running(self) -> bool:
        return self._process is not None and self._process.poll() is None

    def stop(self, timeout: float = 5.0) -> None:
        """Ends the program (SIGTERM, then a kill after `timeout` s)."""
        process, self._process = self._process, None
        if process is None:
            return
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(timeout)

    def __enter__(self) -> "Simulator":
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.stop()

    def __del__(self) -> None:
        if hasattr(self, "_process"):  # not when the constructor failed early
            self.stop()
