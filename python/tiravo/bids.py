"""Reads the local recording's BIDS files (tr_StartLocalRecording) as
pandas data frames, with the column names their JSON sidecars give.

The tables have no header line (BIDS's rule for .tsv.gz files); missing
values are "n/a". A file also loads with pandas alone:

    pandas.read_csv(path, sep="\\t", header=None, names=sidecar["Columns"],
                    na_values="n/a")
"""

from __future__ import annotations

import json
import os
from pathlib import Path
from typing import Any, Union

PathLike = Union[str, "os.PathLike[str]"]


def _pandas() -> Any:
    try:
        import pandas
    except ImportError as missing:  # pragma: no cover - depends on the system
        raise ImportError("reading BIDS tables needs pandas (pip install pandas, or "
                          "apt-get install python3-pandas)") from missing
    return pandas


def sidecar_of(table: PathLike) -> Path:
    """The JSON sidecar of a .tsv.gz or .tsv table."""
    name = Path(table).name
    for extension in (".tsv.gz", ".tsv"):
        if name.endswith(extension):
            return Path(table).with_name(name[: -len(extension)] + ".json")
    raise ValueError(f"{table} is not a .tsv or .tsv.gz table")


def read_sidecar(table: PathLike) -> dict:
    with open(sidecar_of(table), encoding="utf-8") as file:
        return json.load(file)


def read_table(table: PathLike) -> Any:
    """One table as a DataFrame: a .tsv.gz with the sidecar's Columns, a
    .tsv (the task's events) with its own header line; "n/a" is missing.
    The texts stay texts (the message column keeps "n/a"-free remarks)."""
    pandas = _pandas()
    if str(table).endswith(".tsv.gz"):
        columns = read_sidecar(table)["Columns"]
        return pandas.read_csv(table, sep="\t", header=None, names=columns, na_values="n/a",
                               keep_default_na=False, quoting=3)
    return pandas.read_csv(table, sep="\t", na_values="n/a", keep_default_na=False, quoting=3)


def recording_tables(folder: PathLike) -> list[Path]:
    """Every table of the dataset (or of a subject's folder), sorted."""
    root = Path(folder)
    return sorted(p for p in root.rglob("*") if p.is_file()
                  and (p.name.endswith(".tsv.gz") or p.name.endswith(".tsv")))


def read_dataset(folder: PathLike) -> dict[str, Any]:
    """Every table below `folder` as a DataFrame, by its file name."""
    return {path.name: read_table(path) for path in recording_tables(folder)}
