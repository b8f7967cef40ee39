#!/usr/bin/env python3
"""quickstart.py - the smallest complete Tiravo program in Python: connect to
a tracking server, read 100 gaze samples and one fixation, disconnect.

    quickstart.py [SERVER_PORT [LISTEN_PORT]]

The server is at 127.0.0.1:SERVER_PORT (default 4444) and sends to this
program at 127.0.0.1:LISTEN_PORT (default 5555). Try it with the simulator:

    tiravo-sim --listen 127.0.0.1:4444 --send 127.0.0.1:5555 &
    python3 quickstart.py

(4444 and 5555 are also the simulator's defaults: it listens on the first
and sends to the second, where this program listens.)

Copy it, change the addresses, and build your experiment around it.
"""

import sys

import tiravo


def port_argument(index, fallback):
    if len(sys.argv) <= index:
        return fallback
    text = sys.argv[index]
    if not text.isdigit() or not 1 <= int(text) <= 65535:
        sys.exit("usage: quickstart.py [SERVER_PORT [LISTEN_PORT]] (ports 1..65535)")
    return int(text)


def main():
    server = "127.0.0.1:%d" % port_argument(1, 4444)
    listen = "127.0.0.1:%d" % port_argument(2, 5555)

    # 1. Connect: the server's address, then where we listen. The block's end
    #    disconnects, also when something in it fails.
    try:
        tracker = tiravo.Tracker(server=server, listen=listen, timeout=2)
    except tiravo.TiravoError as error:
        sys.exit(f"{error}")
    with tracker:
        print(f"connected to {server}")

        # 2. Poll 100 new samples: wait_for_sample() asks sample(), which never
        #    waits and gives None while there is nothing new, until one comes.
        for count in range(1, 101):
            sample = tracker.wait_for_sample(timeout=5)
            if count % 25 == 0:
                print(f"sample {count:3d}: time {sample.timestamp} us, "
                      f"left eye ({sample.left.gaze_x:.0f}, {sample.left.gaze_y:.0f}), "
                      f"right eye ({sample.right.gaze_x:.0f}, {sample.right.gaze_y:.0f})")

        # 3. Wait for one fixation: a start (end_time 0) or an end.
        fixation = tracker.wait_for_event(timeout=5)
        eye = {"l": " (left)", "r": " (right)"}.get(fixation.eye, "")
        print(f"fixation: eye {fixation.eye}{eye} at ({fixation.x:.0f}, {fixation.y:.0f}), "
              f"started at {fixation.start_time} us")

    # 4. Leaving the block disconnected: the streams stopped, the threads ended.
    print("disconnected")


if __name__ == "__main__":
    main()
