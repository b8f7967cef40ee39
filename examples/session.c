/*
 * session.c - a whole session of an experiment in C: connect, calibrate on 9
 * points, validate, define an area of interest (AOI), record three trials
 * with a remark at the start and the end of each, stop, save, disconnect.
 * Every call's result is checked; a failure prints the call, its code and
 * what the code means, and the session ends cleanly (disconnecting).
 *
 *   session [SERVER_PORT [LISTEN_PORT]]
 *
 * The server is at 127.0.0.1:SERVER_PORT (default 4444) and sends to this
 * program at 127.0.0.1:LISTEN_PORT (default 5555). Try it with the simulator:
 *
 *   tiravo-sim --listen 127.0.0.1:4444 --reply 127.0.0.1:5555 &
 *   session
 *
 * The library draws the calibration and validation targets in its own
 * full-screen window when there is a display (DISPLAY set); without one the
 * calibration runs on unseen. The AOI's trigger byte goes to the parallel
 * port that TIRAVO_PORT_DEVICE names (see the README; a plain file works as
 * a stand-in). The data file is saved on the server, in its data folder.
 */
#ifndef _WIN32
#define _POSIX_C_SOURCE 200809L /* nanosleep */
#endif
#include <TiravoAPI.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#ifdef _WIN32
#include <windows.h>
static void sleep_ms(int ms) { Sleep((DWORD)ms); }
#else
static void sleep_ms(int ms) {
  struct timespec pause;
  pause.tv_sec = ms / 1000;
  pause.tv_nsec = (long)(ms % 1000) * 1000000L;
  nanosleep(&pause, NULL);
}
#endif

#define TRIALS 3
#define TRIAL_SAMPLES 250     /* samples recorded per trial */
#define STEP_LIMIT_MS 120000  /* the longest a calibration or validation may take */

/* 1 when result is RC_SUCCESS; else prints what failed and gives 0. */
static int check(const char* call, int result) {
  if (result == RC_SUCCESS) return 1;
  /* The library says what each code means (tr_GetResultCodeName, ...Text). */
  fprintf(stderr, "session: %s failed with code %d (%s: %s)\n", call, result,
          tr_GetResultCodeName(result), tr_GetResultCodeText(result));
  return 0;
}

/* Reads a port number from the command line; 0 when it is not one. */
static int port_argument(int argc, char** argv, int index, int fallback) {
  long port;
  char* end;
  if (index >= argc) return fallback;
  port = strtol(argv[index], &end, 10);
  if (*end != '\0' || port < 1 || port > 65535) return 0;
  return (int)port;
}

/* Waits until the running calibration or validation has ended, printing
   each point as it is shown. 1 when it ended, 0 (said) when not. */
static int wait_for_points(const char* step) {
  CalibPointStruct point;
  int shown = 0, waited_ms, result;
  for (waited_ms = 0; waited_ms < STEP_LIMIT_MS; waited_ms += 10) {
    result = tr_GetCurrentCalibrationPoint(&point);
    if (result == RC_NO_VALID_DATA) return 1; /* none runs any more */
    if (!check("tr_GetCurrentCalibrationPoint", result)) return 0;
    if (point.number > 0 && point.number != shown) {
      shown = point.number;
      printf("  %s point %d at (%d, %d)\n", step, point.number, point.positionX, point.positionY);
    }
    sleep_ms(10);
  }
  fprintf(stderr, "session: the %s did not end within %d s\n", step, STEP_LIMIT_MS / 1000);
  /* Ends it on the server; the session ends anyway, whatever this gives. */
  tr_AbortCalibration();
  return 0;
}

static int calibrate_and_validate(void) {
  CalibrationSetupStruct setup;
  AccuracyResultStruct accuracy;

  /* Start from the library's set-up (target colours and shape) and change
     what this experiment needs. */
  if (!check("tr_GetCalibrationParameter", tr_GetCalibrationParameter(&setup))) return 0;
  setup.method = 9;        /* points */
  setup.visualization = 1; /* the library shows the targets (when it can) */
  setup.autoAccept = 1;    /* the server accepts a point once the eyes rest on it */
  setup.speed = 1;         /* fast */
  if (!check("tr_SetupCalibration", tr_SetupCalibration(&setup))) return 0;

  /* With the targets shown, tr_Calibrate returns once their window has
     closed; without, at once, while the calibration runs on. */
  printf("calibrating on 9 points\n");
  if (!check("tr_Calibrate", tr_Calibrate())) return 0;
  if (!wait_for_points("calibration")) return 0;

  /* tr_Validate gives RC_NOT_CALIBRATED when the calibration was aborted
     (Esc in the target window). */
  printf("validating\n");
  if (!check("tr_Validate", tr_Validate())) return 0;
  if (!wait_for_points("validation")) return 0;
  if (!check("tr_GetAccuracy", tr_GetAccuracy(&accuracy, 0))) return 0;
  printf("accuracy: left eye (%.2f, %.2f), right eye (%.2f, %.2f) deg; -1 for an eye not tracked\n",
         accuracy.deviationLeftX, accuracy.deviationLeftY, accuracy.deviationRightX,
         accuracy.deviationRightY);
  return 1;
}

/* An AOI in the middle of a 1920 x 1080 screen: while the left eye's gaze
   is inside, bit 0 of the trigger byte is set on the port, and the
   recording gets a remark at each entry and exit. */
static int define_aoi(void) {
  AoiDefinitionStruct aoi;
  memset(&aoi, 0, sizeof aoi);
  aoi.enabled = 1;
  strcpy(aoi.aoiName, "centre");
  strcpy(aoi.aoiGroup, "session");
  aoi.position.x1 = 640;
  aoi.position.x2 = 1280;
  aoi.position.y1 = 360;
  aoi.position.y2 = 720;
  aoi.fixationHit = 0; /* tested on every sample */
  aoi.outputValue = 0x01;
  strcpy(aoi.outputMessage, "gaze in the centre");
  aoi.eye = 'l';
  if (!check("tr_DefineAOI", tr_DefineAOI(&aoi))) return 0;
  /* 0x378 is LPT1; defining the port starts the AOI tests. */
  if (!check("tr_DefineAOIPort", tr_DefineAOIPort(0x378))) return 0;
  printf("AOI \"centre\" defined, trigger port at 0x378\n");
  return 1;
}

/* One trial: a remark at its start and end, TRIAL_SAMPLES samples between. */
static int run_trial(int number) {
  char remark[64];
  GazeSampleStruct sample;
  int samples = 0, waited_ms = 0, result;

  memset(&sample, 0, sizeof sample);
  snprintf(remark, sizeof remark, "TRIAL %d START", number);
  if (!check("tr_SendImageMessage", tr_SendImageMessage(remark))) return 0;
  /* Show the trial's stimulus here. */
  while (samples < TRIAL_SAMPLES && waited_ms < 10000) {
    result = tr_GetSample(&sample);
    if (result == RC_SUCCESS) {
      samples++;
    } else if (result == RC_NO_VALID_DATA) {
      sleep_ms(1);
      waited_ms++;
    } else {
      return check("tr_GetSample", result);
    }
  }
  snprintf(remark, sizeof remark, "TRIAL %d END", number);
  if (!check("tr_SendImageMessage", tr_SendImageMessage(remark))) return 0;
  printf("trial %d: %d samples, last gaze of the left eye (%.0f, %.0f)\n", number, samples,
         sample.leftEye.gazeX, sample.leftEye.gazeY);
  if (samples < TRIAL_SAMPLES) {
    fprintf(stderr, "session: only %d of %d samples came within 10 s\n", samples, TRIAL_SAMPLES);
    return 0;
  }
  return 1;
}

static int record_and_save(void) {
  char name[64];
  int trial;
  const time_t now = time(NULL);

  if (!check("tr_StartRecording", tr_StartRecording())) return 0;
  printf("recording\n");
  for (trial = 1; trial <= TRIALS; trial++) {
    if (!run_trial(trial)) {
      /* The failure has been said; the recording stays on the server. */
      check("tr_StopRecording", tr_StopRecording());
      return 0;
    }
  }
  if (!check("tr_StopRecording", tr_StopRecording())) return 0;
  /* A new name each run: the server refuses to overwrite a file unless the
     last argument is 1. */
  strftime(name, sizeof name, "session-%Y%m%d-%H%M%S.trd", localtime(&now));
  if (!check("tr_SaveData", tr_SaveData(name, "tiravo session example", "lab", 0))) return 0;
  printf("saved %s on the server\n", name);
  return 1;
}

int main(int argc, char** argv) {
  const int server_port = port_argument(argc, argv, 1, 4444);
  const int listen_port = port_argument(argc, argv, 2, 5555);
  TrackerInfoStruct info;
  int ok;

  if (server_port == 0 || listen_port == 0) {
    fprintf(stderr, "usage: session [SERVER_PORT [LISTEN_PORT]] (ports 1..65535)\n");
    return 2;
  }

  tr_SetConnectionTimeout(2);
  if (!check("tr_Connect", tr_Connect("127.0.0.1", server_port, "127.0.0.1", listen_port))) {
    fprintf(stderr, "session: is a server at 127.0.0.1:%d sending to 127.0.0.1:%d?\n", server_port,
            listen_port);
    return 1;
  }
  printf("connected to 127.0.0.1:%d\n", server_port);

  ok = check("tr_GetSystemInfo", tr_GetSystemInfo(&info));
  if (ok) printf("device kind %d, %d Hz\n", info.deviceKind, info.sampleRate);
  ok = ok && calibrate_and_validate() && define_aoi() && record_and_save();

  /* Also after a failure: the port's lines go low, the AOIs are deleted,
     the streams stop and the library's threads end. */
  ok = check("tr_ReleaseAOIPort", tr_ReleaseAOIPort()) && ok;
  ok = check("tr_Disconnect", tr_Disconnect()) && ok;
  printf("disconnected\n");
  return ok ? 0 : 1;
}
