"""Callbacks: kept alive while installed, released when replaced or
removed, and their exceptions logged instead of stopping the stream."""

import gc
import logging
import threading
import time
import weakref

import tiravo


class Counter:
    """A callback that counts its calls; raises each time when asked."""

    def __init__(self, raises=False):
        self.calls = 0
        self.raises = raises
        self.called = threading.Event()

    def __call__(self, sample):
        self.calls += 1
        self.called.set()
        if self.raises:
            raise ValueError("a fault in the experiment's callback")


def wait_for_calls(counter, count, timeout=5.0):
    deadline = time.monotonic() + timeout
    while counter.calls < count and time.monotonic() < deadline:
        time.sleep(0.01)
    return counter.calls


def test_samples_by_callback_go_on_when_the_callback_raises(tracker, caplog):
    counter = Counter(raises=True)
    with caplog.at_level(logging.ERROR, logger="tiravo"):
        tracker.on_sample(counter)
        assert wait_for_calls(counter, 20) >= 20, "the stream goes on after a raise"
        tracker.on_sample(None)
    reports = [r for r in caplog.records if r.name == "tiravo"]
    assert reports and "sample callback" in reports[0].getMessage()
    assert reports[0].exc_info[0] is ValueError


def test_a_replaced_or_removed_callback_is_not_called_again_and_is_released(tracker):
    first, second = Counter(), Counter()
    first_ref = weakref.ref(first)
    tracker.on_sample(first)
    assert first.called.wait(5)
    tracker.on_sample(second)
    del first
    gc.collect()
    assert first_ref() is None, "the replaced callback is released"
    assert second.called.wait(5)

    second_ref = weakref.ref(second)
    tracker.on_sample(None)
    calls = second.calls
    time.sleep(0.1)
    assert second.calls == calls, "not called after its removal"
    del second
    gc.collect()
    assert second_ref() is None
    assert calls > 0


def test_the_disconnect_releases_every_callback(simulator):
    counter = Counter()
    ref = weakref.ref(counter)
    with tiravo.Tracker(server=simulator.server, listen=simulator.listen, timeout=2) as t:
        t.on_sample(counter)
        t.on_event(counter)
        assert counter.called.wait(5)
    del counter
    gc.collect()
    assert ref() is None


def test_a_callback_may_remove_itself(tracker):
    calls = []

    def once(sample):
        calls.append(sample)
        tracker.on_sample(None)

    tracker.on_sample(once)
    deadline = time.monotonic() + 5
    while not calls and time.monotonic() < deadline:
        time.sleep(0.01)
    time.sleep(0.1)
    assert len(calls) == 1
    tracker.on_sample(Counter())  # a change from outside releases the removed one
