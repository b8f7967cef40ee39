"""The local recording from Python: start and stop on the tracker, the
files read back with tiravo.bids and with pandas alone, checked against the
BIDS 1.11 schema rules (read from ../shared/reference/bids-1.11 beside the
project, where the build machines keep the reference texts), and a process
killed mid-recording leaves files that load."""

from __future__ import annotations

import gzip
import json
import os
import re
import signal
import subprocess
import time
from pathlib import Path

import pytest

import tiravo
from tiravo import bids

pandas = pytest.importorskip("pandas")
yaml = pytest.importorskip("yaml")

ROOT = Path(__file__).resolve().parents[2]
RULES = Path(os.environ.get("TIRAVO_BIDS_RULES", ROOT.parent / "shared" / "reference" / "bids-1.11"))
DEMO = Path(os.environ.get("TIRAVO_DEMO", ROOT / "build" / "default" / "apps" / "tiravo-demo"))


def load_rules(name: str) -> dict:
    if not RULES.is_dir():
        pytest.skip(f"the BIDS 1.11 schema rules are not at {RULES} (set TIRAVO_BIDS_RULES)")
    with open(RULES / name, encoding="utf-8") as file:
        return yaml.safe_load(file)


def lookup(context: dict, dotted: str):
    value = context
    for part in dotted.split("."):
        if not isinstance(value, dict) or part not in value:
            return None
        value = value[part]
    return value


def evaluate(expression: str, context: dict):
    """The few forms of the schema's expression language that the rules
    used here take; any other form fails the test, so a changed rule is
    seen."""
    expression = expression.strip()
    if expression in ('"false"', "false"):
        return False
    if m := re.fullmatch(r"""([\w.]+) (==|!=) ["'](.*)["']""", expression):
        value = lookup(context, m[1])
        return (value == m[3]) if m[2] == "==" else (value is not None and value != m[3])
    if m := re.fullmatch(r"""["'](\w+)["'] in ([\w.]+)""", expression):
        container = lookup(context, m[2])
        return container is not None and m[1] in container
    if m := re.fullmatch(r"intersects\(\[([\w.]+)\], (.*)\)", expression):
        first = [lookup(context, m[1])]
        second = m[2].strip()
        if second.startswith("["):
            others = json.loads(second.replace("'", '"'))
        else:
            others = lookup(context, second) or []
        return any(value in others for value in first)
    if m := re.fullmatch(r"""match\(([\w.]+), '(.*)'\)""", expression):
        value = lookup(context, m[1])
        return isinstance(value, str) and re.fullmatch(m[2], value) is not None
    if re.fullmatch(r"[\w.]+", expression):
        return bool(lookup(context, expression))
    raise AssertionError(f"expression form not known to this test: {expression}")


def record_session(tracker: tiravo.Tracker, dataset: Path) -> tuple[tiravo.LocalRecordingStatus,
                                                                   list[str]]:
    tracker.set_viewing_geometry(531.0, 299.0, 600.0)
    deadline = time.monotonic() + 10
    while tracker.clock_offset() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    tracker.start_local_recording(dataset, subject="01", task="search", run=1)
    remarks = [f"trial {i} shown" for i in range(5)]
    for remark in remarks:
        tracker.remark(remark)
        time.sleep(0.3)
    status = tracker.stop_local_recording()
    return status, remarks


def context_of(table: Path, folder: Path) -> dict:
    name = table.name
    suffix = re.search(r"_([a-z]+)\.tsv(\.gz)?$", name)[1]
    sidecar = bids.read_sidecar(table)
    columns = {column: True for column in sidecar.get("Columns", [])}
    prefix = name.split("_recording-")[0]
    associations = {"events": {"sidecar": json.loads((folder / f"{prefix}_events.json").read_text())}}
    if suffix == "physioevents":
        physio = table.with_name(name.replace("_physioevents.tsv.gz", "_physio.json"))
        associations["physio"] = {"sidecar": json.loads(physio.read_text())}
    return {"suffix": suffix, "extension": ".tsv.gz" if name.endswith(".gz") else ".tsv",
            "sidecar": sidecar, "columns": columns, "associations": associations}


def test_session_files_follow_the_rules_and_load(tracker, tmp_path):
    dataset = tmp_path / "dataset"
    status, remarks = record_session(tracker, dataset)
    assert status.running == 0 and status.error == 1
    assert status.samples_written > 500 and status.remarks_written == len(remarks)
    assert (status.samples_lost, status.events_lost, status.remarks_lost) == (0, 0, 0)
    folder = dataset / "sub-01" / "beh"
    tables = [p for p in bids.recording_tables(dataset) if p.name.endswith(".tsv.gz")]
    assert len(tables) == 4

    # The plain pandas load and the reader give the same frames.
    frames = bids.read_dataset(dataset)
    for table in tables:
        sidecar = bids.read_sidecar(table)
        plain = pandas.read_csv(table, sep="\t", header=None, names=sidecar["Columns"],
                                na_values="n/a")
        assert list(plain.columns) == sidecar["Columns"]
        assert len(plain) == len(frames[table.name])
        if table.name.endswith("_physio.tsv.gz"):
            assert len(plain) == status.samples_written
            assert plain["timestamp"].is_monotonic_increasing
    events = frames["sub-01_task-search_run-1_recording-eye1_physioevents.tsv.gz"]
    assert list(events[events.trial_type == "message"].message) == remarks
    task_events = frames["sub-01_task-search_run-1_events.tsv"]
    assert list(task_events.message) == remarks

    # Sidecars: every field the rules require (and recommend) where their
    # selectors hold; columns: the required ones, the initial order.
    sidecar_rules = load_rules("schema_rules_sidecars_continuous.yaml")
    column_rules = load_rules("schema_rules_tabular_data_physio.yaml")
    column_names = {key: value["name"] for key, value in
                    load_rules("schema_objects_columns.yaml").items()}
    column_types = {value["name"]: value.get("type") for value in
                    load_rules("schema_objects_columns.yaml").values()}
    checks = load_rules("schema_rules_checks_eyetrack.yaml")
    applied = set()
    for table in tables:
        context = context_of(table, folder)
        sidecar = context["sidecar"]
        for name, rule in sidecar_rules.items():
            if not all(evaluate(s, context) for s in rule["selectors"]):
                continue
            applied.add(name)
            for field, level in rule["fields"].items():
                if level in ("required", "recommended"):
                    assert field in sidecar, f"{table.name}: {field} ({level}, {name})"
        for name, rule in column_rules.items():
            if not all(evaluate(s, context) for s in rule["selectors"]):
                continue
            applied.add(name)
            for key, level in rule["columns"].items():
                if level == "required":
                    assert column_names[key] in sidecar["Columns"], f"{table.name}: {key}"
            initial = [column_names[key] for key in rule.get("initial_columns", [])]
            assert sidecar["Columns"][:len(initial)] == initial, table.name
        for name, check in checks.items():
            if all(evaluate(s, context) for s in check["selectors"]):
                applied.add(name)
                for expression in check["checks"]:
                    assert evaluate(expression, context), f"{table.name}: {name}: {expression}"
        # Every cell of a number column is a number or "n/a"; none is empty.
        raw = pandas.read_csv(table, sep="\t", header=None, names=sidecar["Columns"], dtype=str,
                              keep_default_na=False, quoting=3)
        for column in sidecar["Columns"]:
            assert (raw[column] != "").all(), f"{table.name}: empty cell in {column}"
            if column_types.get(column) == "number" or column.startswith(("eye_position",
                                                                          "fixation_", "local")):
                numbers = pandas.to_numeric(raw[column].where(raw[column] != "n/a"),
                                            errors="coerce")
                assert numbers.notna().sum() == (raw[column] != "n/a").sum(), column
    assert {"Continuous", "EyeTrack", "PhysioEvents", "PhysioEyeTracking", "PhysioEventsColumns",
            "EyetrackingStimulusPresentation", "OnsetSourceConsistency",
            "PupilSizeDescription"} <= applied

    # File names: the section's suffixes, in a data type folder the rules
    # allow, with the recording entity eye-tracking needs, each table with
    # its sidecar; and the dataset's description.
    section = (RULES / "modality-specific-files_physiological-recordings.md").read_text()
    suffixes = json.loads(re.search(r"suffixes=(\[[^\]]*\])", section)[1])
    datatypes = load_rules("schema_rules_files_raw_beh.yaml")["noncontinuous"]["datatypes"]
    for table in tables:
        assert table.parent.name in datatypes
        assert re.fullmatch(r"sub-01_task-search_run-1_recording-eye[12]_(\w+)\.tsv\.gz",
                            table.name)[1] in suffixes
        assert bids.sidecar_of(table).exists()
    description = json.loads((dataset / "dataset_description.json").read_text())
    assert description["BIDSVersion"].startswith("1.11")


@pytest.mark.skipif(not DEMO.exists(), reason="the demo is not built")
def test_killed_process_leaves_files_that_load(tmp_path):
    dataset = tmp_path / "dataset"
    child = subprocess.Popen([str(DEMO), "--no-calibration", "--seconds", "60", "--bids",
                              str(dataset), "--data-dir", str(tmp_path / "data")],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    physio = dataset / "sub-01" / "beh" / "sub-01_task-demo_recording-eye1_physio.tsv.gz"
    try:
        deadline = time.monotonic() + 60
        # Two seconds of rows written at least.
        while time.monotonic() < deadline and (not physio.exists()
                                               or physio.stat().st_size < 8000):
            time.sleep(0.1)
        assert physio.exists() and physio.stat().st_size >= 8000
        time.sleep(0.5)
    finally:
        child.send_signal(signal.SIGKILL)
        child.wait(timeout=30)
    assert child.returncode == -signal.SIGKILL
    for table in bids.recording_tables(dataset):
        sidecar = bids.read_sidecar(table)
        if table.name.endswith(".tsv.gz"):
            with gzip.open(table, "rt") as file:
                rows = file.read().splitlines()
            frame = pandas.read_csv(table, sep="\t", header=None, names=sidecar["Columns"],
                                    na_values="n/a")
            assert len(frame) == len(rows)
            if table.name.endswith("_physio.tsv.gz"):
                assert len(frame) >= 500 and frame["timestamp"].is_monotonic_increasing
                assert sidecar["LocalRecording"]["Ended"] is False
