#!/usr/bin/env python3
"""experiment.py - the shape of a whole experiment: calibrate, validate, show
the accuracy, record one trial per stimulus with remarks, save the data.

    experiment.py [--server HOST:PORT --listen HOST:PORT] [--data-dir DIR]

Without --server it starts the tracker simulator (tiravo-sim) on free
loopback ports; its data files go to DIR (default ./tiravo-data). With a
real server the data file stays on the server. Replace show_stimulus() by
your own presentation (PsychoPy, pygame, ...).
"""

import argparse
import contextlib
import time
from pathlib import Path

import tiravo

STIMULI = ["faces.png", "houses.png", "words.png"]
TRIAL_SECONDS = 2.0


def show_stimulus(name):
    """Shows a stimulus; here it only says so."""
    print(f"  showing {name}")


def run_trial(tracker, number, stimulus):
    """One trial: a remark at its start and end, the samples in between.
    samples() gives every sample in order and raises TiravoError if the
    connection is lost, so a trial never ends short without a word."""
    tracker.remark(f"TRIAL {number} START {stimulus}")
    show_stimulus(stimulus)
    samples = []
    for sample in tracker.samples(timeout=5.0):  # more than 5 s without a sample: an error
        samples.append(sample)
        if sample.timestamp - samples[0].timestamp >= TRIAL_SECONDS * 1e6:
            break
    tracker.remark(f"TRIAL {number} END {stimulus}")
    lost = sum(not s.left.valid and not s.right.valid for s in samples)
    print(f"  trial {number}: {len(samples)} samples, {lost} without an eye found (blinks)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--server", help="the tracking server, HOST:PORT")
    parser.add_argument("--listen", default="127.0.0.1:5555", help="where to listen, HOST:PORT")
    parser.add_argument("--data-dir", default="tiravo-data", help="the simulator's data folder")
    options = parser.parse_args()

    with contextlib.ExitStack() as stack:
        server, listen = options.server, options.listen
        if server is None:
            simulator = stack.enter_context(tiravo.Simulator(data_dir=Path(options.data_dir)))
            server, listen = simulator.server, simulator.listen
            print(f"simulator on {server}, data files in {options.data_dir}")
        tracker = stack.enter_context(tiravo.Tracker(server=server, listen=listen, timeout=2))
        info = tracker.system_info()
        print(f"connected: device kind {info.device_kind}, {info.sample_rate} Hz")

        # Calibrate and validate with the library's own target window; both
        # return once the user (or auto accept) has gone through the points.
        tracker.setup_calibration(method=5, speed=1)
        tracker.calibrate()
        tracker.validate()
        accuracy = tracker.wait_for_accuracy()
        print(f"accuracy (degrees): left ({accuracy.left_x:.2f}, {accuracy.left_y:.2f}), "
              f"right ({accuracy.right_x:.2f}, {accuracy.right_y:.2f})")
        tracker.accuracy(show=True)  # the accuracy picture in its window

        # A recording that a crashed earlier run left on the server would
        # refuse the start: clear it (its data is lost, and a warning says so).
        tracker.discard_leftover_recording()
        name = time.strftime("experiment-%Y%m%d-%H%M%S")
        # Saved at the end of the block; kept unsaved on the server if a
        # trial raises.
        with tracker.recording(name, description="example experiment", user="lab"):
            tracker.read_samples()  # the trials start from fresh samples
            for number, stimulus in enumerate(STIMULI, start=1):
                run_trial(tracker, number, stimulus)
        print(f"saved {name}.trd")


if __name__ == "__main__":
    main()
