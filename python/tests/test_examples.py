"""The examples run as a user runs them."""

import os
import subprocess
import sys
from pathlib import Path

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
PACKAGE_ROOT = Path(__file__).resolve().parents[1]


def run(arguments, cwd):
    environment = dict(os.environ, PYTHONPATH=str(PACKAGE_ROOT))
    return subprocess.run([sys.executable, *arguments], cwd=cwd, env=environment,
                          capture_output=True, text=True, timeout=60)


def test_the_quickstart_reads_samples_and_a_fixation(simulator, tmp_path):
    result = run([str(EXAMPLES / "quickstart.py"), str(simulator.port),
                  str(simulator.listen_port)], tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == f"connected to {simulator.server}"
    assert sum(line.startswith("sample ") for line in lines) == 4
    assert any(line.startswith("fixation: eye ") for line in lines)
    assert lines[-1] == "disconnected"


def test_the_quickstart_says_why_it_cannot_connect(tmp_path):
    from tiravo.simulator import free_udp_port
    result = run([str(EXAMPLES / "quickstart.py"), str(free_udp_port()),
                  str(free_udp_port())], tmp_path)
    assert result.returncode == 1
    assert "tr_Connect failed with code" in result.stderr


def test_the_experiment_records_every_trial_and_saves(tmp_path):
    result = run([str(EXAMPLES / "experiment.py"), "--data-dir", str(tmp_path / "data")],
                 tmp_path)
    assert result.returncode == 0, result.stderr
    assert "accuracy (degrees): left (" in result.stdout
    saved = list((tmp_path / "data").glob("experiment-*.trd"))
    assert len(saved) == 1
    data = saved[0].read_text()
    for number in (1, 2, 3):
        assert f"TRIAL {number} START" in data and f"TRIAL {number} END" in data
