/*
 * quickstart.c - the smallest complete Tiravo program: connect to a tracking
 * server, read 100 gaze samples and one fixation, disconnect.
 *
 *   quickstart [SERVER_PORT [LISTEN_PORT]]
 *
 * The server is at 127.0.0.1:SERVER_PORT (default 4444) and sends to this
 * program at 127.0.0.1:LISTEN_PORT (default 5555). Try it with the simulator,
 * whose defaults are the same (it listens on 4444 and sends to 5555):
 *
 *   tiravo-sim --listen 127.0.0.1:4444 --send 127.0.0.1:5555 &
 *   quickstart
 *
 * With other ports, tell both: tiravo-sim --listen 127.0.0.1:4453 --send
 * 127.0.0.1:5572 and quickstart 4453 5572. A NOX tracker sends fixations only
 * after tr_SetEventDetectionParameter (the library does not switch its
 * fixation detection on at connect).
 *
 * Copy it, change the addresses, and build your experiment around it.
 */
#ifndef _WIN32
#define _POSIX_C_SOURCE 200809L /* nanosleep */
#endif
#include <TiravoAPI.h>
#include <stdio.h>
#include <stdlib.h>

#ifdef _WIN32
#include <windows.h>
static void sleep_ms(int ms) { Sleep((DWORD)ms); }
#else
#include <time.h>
static void sleep_ms(int ms) {
  struct timespec pause;
  pause.tv_sec = ms / 1000;
  pause.tv_nsec = (long)(ms % 1000) * 1000000L;
  nanosleep(&pause, NULL);
}
#endif

/* Reads a port number from the command line; 0 when it is not one. */
static int port_argument(int argc, char** argv, int index, int fallback) {
  long port;
  char* end;
  if (index >= argc) return fallback;
  port = strtol(argv[index], &end, 10);
  if (*end != '\0' || port < 1 || port > 65535) return 0;
  return (int)port;
}

int main(int argc, char** argv) {
  const int server_port = port_argument(argc, argv, 1, 4444);
  const int listen_port = port_argument(argc, argv, 2, 5555);
  GazeSampleStruct sample;
  GazeEventStruct fixation;
  int result, samples = 0, waited_ms = 0;

  if (server_port == 0 || listen_port == 0) {
    fprintf(stderr, "usage: quickstart [SERVER_PORT [LISTEN_PORT]] (ports 1..65535)\n");
    return 2;
  }

  /* 1. Connect: the server's address and port, then where we listen. */
  tr_SetConnectionTimeout(2);
  result = tr_Connect("127.0.0.1", server_port, "127.0.0.1", listen_port);
  if (result != RC_SUCCESS) {
    fprintf(stderr,
            "tr_Connect failed with code %d: is a server at 127.0.0.1:%d sending to "
            "127.0.0.1:%d? (the simulator: tiravo-sim --listen 127.0.0.1:%d --send "
            "127.0.0.1:%d)\n",
            result, server_port, listen_port, server_port, listen_port);
    return 1;
  }
  printf("connected to 127.0.0.1:%d\n", server_port);

  /* 2. Poll 100 new samples. tr_GetSample never waits: RC_SUCCESS means a
        sample not seen before, RC_NO_VALID_DATA means nothing new yet. */
  while (samples < 100 && waited_ms < 5000) {
    result = tr_GetSample(&sample);
    if (result == RC_SUCCESS) {
      samples++;
      if (samples % 25 == 0) {
        printf("sample %3d: time %lld us, left eye (%.0f, %.0f), right eye (%.0f, %.0f)\n", samples,
               (long long)sample.timestamp, sample.leftEye.gazeX, sample.leftEye.gazeY,
               sample.rightEye.gazeX, sample.rightEye.gazeY);
      }
    } else if (result == RC_NO_VALID_DATA) {
      sleep_ms(1);
      waited_ms++;
    } else {
      fprintf(stderr, "tr_GetSample failed with code %d\n", result);
      break;
    }
  }

  /* 3. Wait for one fixation: a start (endTime 0) or an end. */
  waited_ms = 0;
  do {
    result = tr_GetEvent(&fixation);
    if (result != RC_SUCCESS) {
      sleep_ms(10);
      waited_ms += 10;
    }
  } while (result == RC_NO_VALID_DATA && waited_ms < 5000);
  if (result == RC_SUCCESS) {
    /* eye: the eye the server found the fixation in, 'l' or 'r'. */
    printf("fixation: eye %c%s at (%.0f, %.0f), started at %lld us\n", fixation.eye,
           fixation.eye == 'l'   ? " (left)"
           : fixation.eye == 'r' ? " (right)"
                                 : "",
           fixation.positionX, fixation.positionY, (long long)fixation.startTime);
  }

  /* 4. Disconnect: stops the streams and ends the library's threads. */
  tr_Disconnect();
  printf("disconnected\n");

  if (samples < 100 || result != RC_SUCCESS) {
    fprintf(stderr, "got %d of 100 samples and %s fixation\n", samples,
            result == RC_SUCCESS ? "a" : "no");
    return 1;
  }
  return 0;
}
