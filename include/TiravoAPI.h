/**
 * @file TiravoAPI.h
 * Public interface of the Tiravo eye-tracking client library.
 *
 * Valid C (C99 and later) and C++. Every record below crosses the library
 * boundary by address or by value, so its layout is fixed: natural alignment,
 * int is 32 bits, and every 64-bit integer or double sits on an 8-byte
 * boundary. The layout checks at the end of each record stop a build whose
 * compiler would lay it out differently.
 *
 * Texts are 8-bit and zero-terminated. Every function that returns int
 * returns one of the RC_ result codes below; nothing throws.
 *
 * Threads: every function may be called from any thread, also while another
 * thread is in the library, unless its comment says otherwise. A callback
 * must not call tr_Disconnect or a callback setter: both wait until no
 * callback runs. Buffers: the caller owns every record and text it passes;
 * the library only reads or fills it during the call. Pictures the library
 * hands out (ImageStruct) belong to the library.
 */
#ifndef TIRAVO_API_H
#define TIRAVO_API_H

#include <stddef.h>
#include <stdint.h>

/** Calling convention of every exported function and callback: stdcall on
    32-bit Windows (the callee removes its arguments), the platform default
    elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define TR_API __stdcall
#else
#define TR_API
#endif

/** Symbol visibility: the library builds with TIRAVO_BUILDING_LIBRARY and
    exports what is marked; callers import it. The Windows DLL takes its export
    table from a module-definition file, which gives the plain names, so
    nothing is marked there. */
#if defined(_WIN32)
#if defined(TIRAVO_BUILDING_LIBRARY)
#define TR_EXPORT
#else
#define TR_EXPORT __declspec(dllimport)
#endif
#elif defined(TIRAVO_BUILDING_LIBRARY) && (defined(__GNUC__) || defined(__clang__))
#define TR_EXPORT __attribute__((visibility("default")))
#else
#define TR_EXPORT
#endif

/** Puts a 64-bit field on an 8-byte boundary. Most ABIs do so already; the
    32-bit x86 System V ABI would align it to 4 only. */
#if defined(__GNUC__) || defined(__clang__)
#define TR_ALIGN8 __attribute__((aligned(8)))
#else
#define TR_ALIGN8
#endif

/* Compile-time layout checks, in whichever language includes the header. */
#if defined(__cplusplus)
#define TR_LAYOUT_CHECK(condition, message) static_assert(condition, message)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define TR_LAYOUT_CHECK(condition, message) _Static_assert(condition, message)
#else
#define TR_LAYOUT_CHECK_NAME2(line) tr_layout_check_##line
#define TR_LAYOUT_CHECK_NAME(line) TR_LAYOUT_CHECK_NAME2(line)
#define TR_LAYOUT_CHECK(condition, message) \
  typedef char TR_LAYOUT_CHECK_NAME(__LINE__)[(condition) ? 1 : -1]
#endif
#define TR_CHECK_SIZE(record, bytes) TR_LAYOUT_CHECK(sizeof(record) == (bytes), "size of " #record)
#define TR_CHECK_OFFSET(record, field, bytes) \
  TR_LAYOUT_CHECK(offsetof(record, field) == (bytes), "offset of " #record "." #field)

TR_LAYOUT_CHECK(sizeof(int) == 4, "int must be 32 bits");
TR_LAYOUT_CHECK(sizeof(double) == 8, "double must be 64 bits");
TR_LAYOUT_CHECK(sizeof(void*) == 4 || sizeof(void*) == 8, "pointers must be 32 or 64 bits");

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------------ */
/* Result codes                                                              */
/* ------------------------------------------------------------------------ */

/** Result of nearly every exported function, returned as a plain int. */
typedef enum ResultCode {
  RC_SUCCESS = 1,                 /**< done */
  RC_NO_VALID_DATA = 2,           /**< nothing new or nothing available to return */
  RC_CALIBRATION_ABORTED = 3,     /**< the calibration or validation was aborted */
  RC_COULD_NOT_CONNECT = 100,     /**< no answer, and the server address is not this computer */
  RC_NOT_CONNECTED = 101,         /**< needs a connection (also: a wait ended by disconnecting) */
  RC_NOT_CALIBRATED = 102,        /**< needs a finished calibration */
  RC_NOT_VALIDATED = 103,         /**< needs a finished validation */
  RC_SERVER_NOT_STARTED = 104,    /**< no answer; a local server is installed but not running */
  RC_SERVER_NOT_RESPONDING = 105, /**< no answer; a local server is running */
  RC_WRONG_DEVICE = 111,          /**< the connected device kind does not support the call */
  RC_WRONG_PARAMETER = 112,       /**< an argument is out of range or null */
  RC_WRONG_CALIBRATION_METHOD = 113, /**< calibration method not available for this device */
  RC_CREATE_SOCKET = 121,            /**< a UDP socket could not be created */
  RC_CONNECT_SOCKET = 122,           /**< the sending socket could not be connected */
  RC_BIND_SOCKET = 123,              /**< the receiving socket could not be bound */
  RC_CLOSE_SOCKET = 124,             /**< closing a socket failed (never returned by an export) */
  RC_RESPONSE_TIMEOUT = 131,         /**< the awaited reply did not come in time */
  RC_SERVER_VERSION_TOO_OLD = 133,   /**< the server is older than the call needs */
  RC_LOG_NOT_OPENED = 171,           /**< no log file is open, or it could not be opened */
  RC_SEND_FAILED = 181,              /**< a command could not be sent */
  RC_RECORDING_EMPTY = 191,          /**< the recorder is ready and holds no recording */
  RC_RECORDING_RUNNING = 192,        /**< the recorder is recording */
  RC_RECORDING_STOPPED = 193,        /**< the recorder holds data not yet saved or cleared */
  RC_RECORDER_NOT_READY = 194,       /**< the recorder is not ready */
  RC_NO_SERVER_INSTALLED = 201,      /**< no answer from a local address; no server is installed */
  RC_PORT_CHECK_FAILED = 211,        /**< the camera's USB port check gave an unknown answer */
  RC_PORT_CHECK_ANSWER_1 = 212,      /**< the camera's USB port check answered 1 */
  RC_PORT_CHECK_ANSWER_3 = 213,      /**< the camera's USB port check answered 3 */
  RC_PORT_NOT_OPENED = 220,          /**< the trigger output port could not be opened */
  RC_AOI_LIST_ERROR = 222,           /**< changing or walking the AOI list failed */
  RC_LOCAL_RECORDING_RUNNING = 230,  /**< a local recording runs already */
  RC_LOCAL_RECORDING_NOT_WRITTEN = 231, /**< a file of the local recording could not be written */
  RC_LSL_NOT_AVAILABLE = 232,           /**< liblsl cannot be loaded, or it refused a stream */
  RC_WAIT_FAILED = 702                  /**< waiting on an internal event failed */
} ResultCode;

/* ------------------------------------------------------------------------ */
/* Gaze data                                                                 */
/* ------------------------------------------------------------------------ */

/**
 * Values of one eye in one sample. A value the sample does not carry is -1.0.
 *
 * A lost eye: when the tracker did not find the eye in this sample (closed
 * in a blink, looking away, out of the camera's view), its diameter is 0
 * and its gaze is (0.0, 0.0), which is not a gaze position (LYN servers mark
 * such an eye by its diameter of 0). An eye that the sample does not carry
 * at all (the other eye of a monocular sample) has -1.0 in every value. So
 * an eye was found exactly when its diameter is above 0; test that before
 * using its gaze. tr_GetDataQuality counts data loss by the same rule.
 */
typedef struct EyeValueStruct {
  double gazeX TR_ALIGN8; /**< horizontal gaze position, screen pixels; 0.0 for a lost eye */
  double gazeY;           /**< vertical gaze position, screen pixels; 0.0 for a lost eye */
  /** Pupil diameter: millimetres on LYN and LYN OEM trackers, the pupil's
      width in eye camera pixels on the others (as the server measures it);
      0 for a lost eye. */
  double diameter;
  double eyePositionX; /**< horizontal eye position relative to the tracker, mm (LYN trackers) */
  double eyePositionY; /**< vertical eye position relative to the tracker, mm (LYN trackers) */
  double eyePositionZ; /**< distance of the eye from the tracker, mm (LYN trackers) */
} EyeValueStruct;
TR_CHECK_SIZE(EyeValueStruct, 48);
TR_CHECK_OFFSET(EyeValueStruct, gazeY, 8);
TR_CHECK_OFFSET(EyeValueStruct, eyePositionZ, 40);

/** Newest gaze sample, filled by tr_GetSample into the caller's record. */
typedef struct GazeSampleStruct {
  int64_t timestamp TR_ALIGN8; /**< microseconds, server clock */
  EyeValueStruct leftEye;      /**< the left eye's values */
  EyeValueStruct rightEye;     /**< the right eye's values */
  int planeNumber;             /**< scene camera plane of ORM devices; -1 otherwise */
} GazeSampleStruct;
TR_CHECK_SIZE(GazeSampleStruct, 112);
TR_CHECK_OFFSET(GazeSampleStruct, leftEye, 8);
TR_CHECK_OFFSET(GazeSampleStruct, rightEye, 56);
TR_CHECK_OFFSET(GazeSampleStruct, planeNumber, 104);

/** The same sample for callers without 64-bit integers: the time is a double. */
typedef struct GazeSample32Struct {
  double timestamp TR_ALIGN8; /**< microseconds, server clock, nearest double */
  EyeValueStruct leftEye;     /**< the left eye's values */
  EyeValueStruct rightEye;    /**< the right eye's values */
  int planeNumber;            /**< scene camera plane of ORM devices; -1 otherwise */
} GazeSample32Struct;
TR_CHECK_SIZE(GazeSample32Struct, 112);
TR_CHECK_OFFSET(GazeSample32Struct, leftEye, 8);
TR_CHECK_OFFSET(GazeSample32Struct, rightEye, 56);
TR_CHECK_OFFSET(GazeSample32Struct, planeNumber, 104);

/** Newest fixation event, filled by tr_GetEvent into the caller's record. */
typedef struct GazeEventStruct {
  char eventType;              /**< 'F' for a fixation */
  char eye;                    /**< 'l' or 'r' */
  int64_t startTime TR_ALIGN8; /**< microseconds */
  int64_t endTime;             /**< microseconds; 0 while the fixation goes on */
  int64_t duration;            /**< microseconds */
  double positionX;            /**< horizontal fixation position, screen pixels */
  double positionY;            /**< vertical fixation position, screen pixels */
} GazeEventStruct;
TR_CHECK_SIZE(GazeEventStruct, 48);
TR_CHECK_OFFSET(GazeEventStruct, eye, 1);
TR_CHECK_OFFSET(GazeEventStruct, startTime, 8);
TR_CHECK_OFFSET(GazeEventStruct, duration, 24);
TR_CHECK_OFFSET(GazeEventStruct, positionY, 40);

/** The same event with the times as doubles; here the two chars come last. */
typedef struct GazeEvent32Struct {
  double startTime TR_ALIGN8; /**< microseconds, nearest double */
  double endTime;             /**< microseconds; 0 while the fixation goes on */
  double duration;            /**< microseconds */
  double positionX;           /**< horizontal fixation position, screen pixels */
  double positionY;           /**< vertical fixation position, screen pixels */
  char eventType;             /**< 'F' for a fixation */
  char eye;                   /**< 'l' or 'r' */
} GazeEvent32Struct;
TR_CHECK_SIZE(GazeEvent32Struct, 48);
TR_CHECK_OFFSET(GazeEvent32Struct, positionY, 32);
TR_CHECK_OFFSET(GazeEvent32Struct, eventType, 40);
TR_CHECK_OFFSET(GazeEvent32Struct, eye, 41);

/* ------------------------------------------------------------------------ */
/* System information                                                        */
/* ------------------------------------------------------------------------ */

/** What the library learnt at connect, and its own version. */
typedef struct TrackerInfoStruct {
  int sampleRate;         /**< Hz */
  int serverMajorVersion; /**< the server's version: major */
  int serverMinorVersion; /**< the server's version: minor */
  int serverBuildNumber;  /**< the server's version: build */
  int apiMajorVersion;    /**< this library's version: major */
  int apiMinorVersion;    /**< this library's version: minor */
  int apiBuildNumber;     /**< this library's version: build */
  int deviceKind; /**< 0 none, 1 LYN, 2 LYN OEM, 3 Quova, 4 MRI/MEG, 5 ORM, 6 NOX, 7 custom */
} TrackerInfoStruct;
TR_CHECK_SIZE(TrackerInfoStruct, 32);
TR_CHECK_OFFSET(TrackerInfoStruct, apiMajorVersion, 16);
TR_CHECK_OFFSET(TrackerInfoStruct, deviceKind, 28);

/* ------------------------------------------------------------------------ */
/* Calibration and validation                                                */
/* ------------------------------------------------------------------------ */

/** How the next calibration runs; the caller fills it, or the library reports it. */
typedef struct CalibrationSetupStruct {
  int method;               /**< number of points: 0, 1, 2, 5, 9 or 13 */
  int visualization;        /**< 1: the library draws the targets in its own window */
  int displayDevice;        /**< 0 or 1: the monitor of that window */
  int speed;                /**< 0 or 1: pace of the point sequence */
  int autoAccept;           /**< 0 or 1: points are accepted automatically */
  int foregroundBrightness; /**< 0..255, grey level of the target (default 250) */
  int backgroundBrightness; /**< 0..255, grey level of the background (default 230) */
  int targetShape;          /**< 0..3 */
  int targetSize;           /**< size of the drawn target */
  char targetFilename[256]; /**< image file drawn as the target */
} CalibrationSetupStruct;
TR_CHECK_SIZE(CalibrationSetupStruct, 292);
TR_CHECK_OFFSET(CalibrationSetupStruct, targetSize, 32);
TR_CHECK_OFFSET(CalibrationSetupStruct, targetFilename, 36);

/** One calibration or validation point. */
typedef struct CalibPointStruct {
  int number;    /**< 1-based point number */
  int positionX; /**< screen pixels */
  int positionY; /**< screen pixels */
} CalibPointStruct;
TR_CHECK_SIZE(CalibPointStruct, 12);
TR_CHECK_OFFSET(CalibPointStruct, positionY, 8);

/** Deviations found by the last validation, in degrees of visual angle (the
    server's unit); -1.0 where none was measured. */
typedef struct AccuracyResultStruct {
  double deviationLeftX TR_ALIGN8; /**< left eye, horizontal, degrees of visual angle */
  double deviationLeftY;           /**< left eye, vertical */
  double deviationRightX;          /**< right eye, horizontal */
  double deviationRightY;          /**< right eye, vertical */
} AccuracyResultStruct;
TR_CHECK_SIZE(AccuracyResultStruct, 32);
TR_CHECK_OFFSET(AccuracyResultStruct, deviationRightY, 24);

/* ------------------------------------------------------------------------ */
/* Pictures                                                                  */
/* ------------------------------------------------------------------------ */

/**
 * A picture handed out by the library: rows top to bottom, no row padding.
 * The library owns imageBuffer: each getter frees the buffer the record
 * points to and allocates a new one, so pass a zeroed record or one the
 * library filled, never a buffer of your own. C++ callers get a zeroed record
 * from the default constructor; C callers zero it themselves
 * (ImageStruct image = {0};).
 */
typedef struct ImageStruct {
  int imageHeight;            /**< rows */
  int imageWidth;             /**< columns */
  int imageSize;              /**< bytes in imageBuffer */
  unsigned char* imageBuffer; /**< pixel bytes, owned by the library */
#ifdef __cplusplus
  /** Sets all four fields to zero. */
#if defined(_WIN32) && (!defined(_MSC_VER) || defined(TIRAVO_BUILDING_LIBRARY))
  /* The DLL exports the constructor under its Microsoft name, which only a
     Microsoft compiler calls; for every other compiler it is inline. */
  ImageStruct() : imageHeight(0), imageWidth(0), imageSize(0), imageBuffer(0) {}
#else
  TR_EXPORT ImageStruct();
#endif
#endif
} ImageStruct;
/* The pointer is 4 bytes on 32-bit builds and 8 bytes (8-aligned) on 64-bit ones. */
TR_CHECK_SIZE(ImageStruct, sizeof(void*) == 8 ? 24 : 16);
TR_CHECK_OFFSET(ImageStruct, imageSize, 8);
TR_CHECK_OFFSET(ImageStruct, imageBuffer, sizeof(void*) == 8 ? 16 : 12);

/* ------------------------------------------------------------------------ */
/* Areas of interest                                                         */
/* ------------------------------------------------------------------------ */

/** Edges of an area of interest, screen pixels. */
typedef struct AoiRectStruct {
  int x1; /**< left */
  int x2; /**< right */
  int y1; /**< top */
  int y2; /**< bottom */
} AoiRectStruct;
TR_CHECK_SIZE(AoiRectStruct, 16);
TR_CHECK_OFFSET(AoiRectStruct, y2, 12);

/** An area of interest as the caller defines it. */
typedef struct AoiDefinitionStruct {
  int enabled;             /**< 0 or 1 */
  char aoiName[256];       /**< name to remove, enable or disable it by */
  char aoiGroup[256];      /**< group name to enable or disable several at once */
  AoiRectStruct position;  /**< the rectangle, screen pixels */
  int fixationHit;         /**< 0: tested on every sample; 1: on fixation start and end */
  int outputValue;         /**< bits put on the trigger port while gaze is inside; 0 or more */
  char outputMessage[256]; /**< remark recorded when gaze enters or leaves */
  char eye;                /**< 'l' or 'r' */
} AoiDefinitionStruct;
TR_CHECK_SIZE(AoiDefinitionStruct, 800);
TR_CHECK_OFFSET(AoiDefinitionStruct, aoiGroup, 260);
TR_CHECK_OFFSET(AoiDefinitionStruct, position, 516);
TR_CHECK_OFFSET(AoiDefinitionStruct, outputValue, 536);
TR_CHECK_OFFSET(AoiDefinitionStruct, outputMessage, 540);
TR_CHECK_OFFSET(AoiDefinitionStruct, eye, 796);

/* ------------------------------------------------------------------------ */
/* Geometry profiles of remote trackers                                      */
/* ------------------------------------------------------------------------ */

/* The values go to the server in the order declared; their physical meaning
   is the server's. */

/** A named monitor-attached set-up. */
typedef struct MonitorGeometryStruct {
  char setupName[256]; /**< the profile's name, zero-terminated */
  int value1;          /**< 0 or more */
  int value2;          /**< 0 or more */
  int value3;          /**< third value, passed on as it is */
  int value4;          /**< fourth value, passed on as it is */
  int value5;          /**< inclination angle, whole degrees; below 1 the library computes it */
} MonitorGeometryStruct;
TR_CHECK_SIZE(MonitorGeometryStruct, 276);
TR_CHECK_OFFSET(MonitorGeometryStruct, value1, 256);
TR_CHECK_OFFSET(MonitorGeometryStruct, value5, 272);

/** A named stand-alone set-up. */
typedef struct StandAloneGeometryStruct {
  char setupName[256]; /**< the profile's name, zero-terminated */
  int value1;          /**< 0 or more */
  int value2;          /**< 0 or more */
  int value3;          /**< 0 or more */
  int value4;          /**< 0 or more */
  int value5;          /**< fifth value, passed on as it is */
  int value6;          /**< sixth value, passed on as it is */
} StandAloneGeometryStruct;
TR_CHECK_SIZE(StandAloneGeometryStruct, 280);
TR_CHECK_OFFSET(StandAloneGeometryStruct, value1, 256);
TR_CHECK_OFFSET(StandAloneGeometryStruct, value6, 276);

/** The monitor-attached set-up of a LYN OEM tracker (stored under a fixed name). */
typedef struct LYNMonitorGeometryStruct {
  int value1; /**< 0 or more */
  int value2; /**< 0 or more */
  int value3; /**< third value, passed on as it is */
  int value4; /**< fourth value, passed on as it is */
  int value5; /**< fifth value, passed on as it is */
} LYNMonitorGeometryStruct;
TR_CHECK_SIZE(LYNMonitorGeometryStruct, 20);
TR_CHECK_OFFSET(LYNMonitorGeometryStruct, value5, 16);

/** The stand-alone set-up of a LYN tracker (stored under a fixed name). */
typedef struct LYNStandAloneGeometryStruct {
  int value1; /**< 0 or more */
  int value2; /**< 0 or more */
  int value3; /**< 0 or more */
  int value4; /**< 0 or more */
  int value5; /**< fifth value, passed on as it is */
  int value6; /**< sixth value, passed on as it is */
} LYNStandAloneGeometryStruct;
TR_CHECK_SIZE(LYNStandAloneGeometryStruct, 24);
TR_CHECK_OFFSET(LYNStandAloneGeometryStruct, value6, 20);

/* ------------------------------------------------------------------------ */
/* Callbacks                                                                 */
/* ------------------------------------------------------------------------ */

/* Callbacks run on the library's delivery threads and get a copy of the
   record. A slow callback delays the data behind it, so return quickly. */

/** Receives each new gaze sample. */
typedef void(TR_API* SampleCallback)(GazeSampleStruct sample);
/** Receives each new fixation event. */
typedef void(TR_API* EventCallback)(GazeEventStruct event);
/** Receives each calibration or validation point as it changes. */
typedef void(TR_API* CalibrationCallback)(CalibPointStruct point);
/** Receives each new picture; its buffer stays the library's and is only valid during the call. */
typedef void(TR_API* ImageCallback)(ImageStruct image);

/* ------------------------------------------------------------------------ */
/* Functions                                                                 */
/* ------------------------------------------------------------------------ */

/**
 * Opens the log file fileName (truncating it) and writes the kinds of lines
 * selected by the bit mask logLevel (0..31): 1 errors, 2 exported calls,
 * 4 internal steps, 8 commands sent, 16 datagrams received. A file already
 * open is closed first.
 * Returns RC_SUCCESS, RC_NO_VALID_DATA (empty name), RC_WRONG_PARAMETER
 * (level out of range) or RC_LOG_NOT_OPENED (the file could not be opened).
 */
TR_EXPORT int TR_API tr_SetLogger(int logLevel, const char* fileName);

/**
 * Writes message as one line of the log file when any level is set. A message
 * that starts with one of the library's keyword commands ("ENABLE API
 * DEBUGGING:" and the like) is carried out instead of logged.
 * Returns RC_SUCCESS, or RC_LOG_NOT_OPENED when no log file is open.
 */
TR_EXPORT int TR_API tr_Log(const char* message);

/** Does nothing and returns 42: proves that the library loads and can be called. */
TR_EXPORT int TR_API Test(void);

/* Connection ------------------------------------------------------------- */

/**
 * Connects to the tracking server at sendAddress:sendPort and listens for its
 * replies and data on receiveAddress:receivePort (dotted IPv4 texts;
 * "localhost" stands for 127.0.0.1; the texts are only read). Waits up to the
 * connection time-out for the server's answers, then starts the data streams
 * of the device. Returns RC_SUCCESS (also when already connected),
 * RC_WRONG_PARAMETER (a port outside 1..65535 or a bad address),
 * RC_CREATE_SOCKET, RC_CONNECT_SOCKET, RC_BIND_SOCKET, RC_NOT_CONNECTED
 * (tr_Disconnect from another thread, or the loss of the server during the
 * stream set-up, ended the attempt), or, when the server
 * did not answer: RC_COULD_NOT_CONNECT (the address is not this computer's),
 * RC_SERVER_NOT_RESPONDING (a server application runs here),
 * RC_SERVER_NOT_STARTED (one is installed, none runs) or
 * RC_NO_SERVER_INSTALLED.
 */
TR_EXPORT int TR_API tr_Connect(const char* sendAddress, int sendPort, const char* receiveAddress,
                                int receivePort);

/**
 * RC_SUCCESS while connected, else RC_NOT_CONNECTED; asks the server
 * nothing. A connection whose server was lost (see
 * tr_SetConnectionLossTimeout) has ended: RC_NOT_CONNECTED.
 */
TR_EXPORT int TR_API tr_IsConnected(void);

/**
 * Stops the streams, ends every thread of the connection, closes the sockets
 * and the log file, and clears the callbacks. When it returns, no callback
 * runs any more. Always RC_SUCCESS, also when not connected.
 */
TR_EXPORT int TR_API tr_Disconnect(void);

/** How long tr_Connect waits for the server, in seconds (default 1). */
TR_EXPORT void TR_API tr_SetConnectionTimeout(int seconds);

/**
 * Sends a raw command of the server's language. The commands the library
 * manages itself (streams, calibration, validation, frame rate, precision)
 * are refused with RC_WRONG_PARAMETER. No reply is awaited. Returns
 * RC_SUCCESS, RC_NOT_CONNECTED, RC_WRONG_PARAMETER or RC_SEND_FAILED.
 */
TR_EXPORT int TR_API tr_SendCommand(const char* command);

/** Fills info with the sample rate, server and library versions and device kind; RC_SUCCESS. */
TR_EXPORT int TR_API tr_GetSystemInfo(TrackerInfoStruct* info);

/**
 * Asks the server for the tracker's serial number and copies it, zero
 * terminated, into the caller's 64 bytes. Returns RC_SUCCESS,
 * RC_NO_VALID_DATA (the tracker has none), RC_NOT_CONNECTED,
 * RC_WRONG_DEVICE, RC_SERVER_VERSION_TOO_OLD (before 2.11.3),
 * RC_WRONG_PARAMETER (null buffer) or the reply wait's codes.
 */
TR_EXPORT int TR_API tr_GetSerialNumber(char serialNumber[64]);

/**
 * The server's clock now, estimated from the newest sample's time stamp and
 * the time since it arrived, in microseconds. Returns RC_SUCCESS,
 * RC_NO_VALID_DATA (no estimate yet), RC_NOT_CONNECTED or
 * RC_WRONG_PARAMETER (null pointer).
 */
TR_EXPORT int TR_API tr_GetCurrentTimestamp(int64_t* timestamp);

/* Gaze data -------------------------------------------------------------- */

/**
 * Copies the newest gaze sample (filtered when the gaze filter is on).
 * Never waits. Returns RC_SUCCESS for a sample this function has not returned
 * before, RC_NO_VALID_DATA when there is nothing new (the record then holds
 * the same sample again, or is untouched when there is none),
 * RC_NOT_CONNECTED, or RC_WRONG_PARAMETER (null pointer).
 */
TR_EXPORT int TR_API tr_GetSample(GazeSampleStruct* sample);
/** tr_GetSample for callers without 64-bit integers; it keeps its own "last returned". */
TR_EXPORT int TR_API tr_GetSample32(GazeSample32Struct* sample);

/**
 * Copies the newest fixation event: a start (end time and duration 0) or an
 * end. Results as tr_GetSample. NOX and custom trackers detect no fixations
 * after connect until tr_SetEventDetectionParameter switches it on.
 */
TR_EXPORT int TR_API tr_GetEvent(GazeEventStruct* event);
/** tr_GetEvent for callers without 64-bit integers; it keeps its own "last returned". */
TR_EXPORT int TR_API tr_GetEvent32(GazeEvent32Struct* event);

/**
 * Restarts the server's fixation detection with a minimum duration and a
 * maximum dispersion (the server's units). The connect switches fixation
 * detection on for LYN, LYN OEM, Quova, MRI/MEG and ORM trackers (with the
 * parameters last set here, default 80 and 100); NOX and custom trackers
 * start with it off, and send fixation events only after this call. Returns
 * RC_SUCCESS, RC_WRONG_PARAMETER or RC_SEND_FAILED.
 */
TR_EXPORT int TR_API tr_SetEventDetectionParameter(int minDuration, int maxDispersion);

/**
 * Callbacks run on the library's own delivery threads, one per kind, with the
 * newest record; a slow callback slows the stream instead of queueing. Null
 * removes the callback: once the setter returns, the old function is not
 * called any more. A new function replaces the installed one. Callbacks are
 * cleared by tr_Disconnect.
 */
TR_EXPORT void TR_API tr_SetSampleCallback(SampleCallback callback);
/** Installs or (null) removes the fixation event callback, as tr_SetSampleCallback. */
TR_EXPORT void TR_API tr_SetEventCallback(EventCallback callback);
/** Receives calibration points and validation points alike. */
TR_EXPORT void TR_API tr_SetCalibrationCallback(CalibrationCallback callback);

/* Gaze filter ------------------------------------------------------------- */

/** Switches the gaze filter on: from the next sample, polled and callback samples pass the
 *  spike filter and then the fixation average filter. No connection needed; RC_SUCCESS. */
TR_EXPORT int TR_API tr_EnableGazeDataFilter(void);
/** Switches the gaze filter off; the filters keep their state. RC_SUCCESS. */
TR_EXPORT int TR_API tr_DisableGazeDataFilter(void);
/** Stores a filter configuration (kind 0: four ints, 1: two, 2: one) and switches filtering off.
 *  RC_SUCCESS, RC_NO_VALID_DATA (other kind, only stored), RC_WRONG_PARAMETER (null block for
 *  kinds 0-2), RC_NOT_CONNECTED. */
TR_EXPORT int TR_API tr_ConfigureFilter(int kind, int* parameters);

/* Recording on the server -------------------------------------------------- */

/**
 * The recording functions ask the server's recorder for its state first and
 * refuse a command that does not fit it: RC_RECORDING_EMPTY,
 * RC_RECORDING_RUNNING, RC_RECORDING_STOPPED or RC_RECORDER_NOT_READY. They
 * also return RC_NOT_CONNECTED, RC_WRONG_DEVICE, RC_SEND_FAILED and the reply
 * wait's RC_RESPONSE_TIMEOUT or RC_WAIT_FAILED.
 */
TR_EXPORT int TR_API tr_StartRecording(void);
/** Stops the running (or paused) recording; the server keeps it to be saved or cleared. */
TR_EXPORT int TR_API tr_StopRecording(void);
/** Pauses the running recording until tr_ContinueRecording. */
TR_EXPORT int TR_API tr_PauseRecording(void);
/** Continues a paused recording; message is appended to the command as it is.
 *  A null message, or one with a line feed, carriage return or double quote,
 *  gives RC_WRONG_PARAMETER. */
TR_EXPORT int TR_API tr_ContinueRecording(const char* message);
/** Drops the stopped recording the server holds, unsaved. */
TR_EXPORT int TR_API tr_ClearRecordingBuffer(void);
/**
 * Saves the stopped recording on the server as fileName (".trd" added when
 * missing; an empty name saves "tmp.trd") with a description and a user
 * name; overwrite 1 replaces an existing file. Waits until the server has
 * written it, or until the connection ends (RC_NOT_CONNECTED) or 120 s have
 * passed (RC_RESPONSE_TIMEOUT). The server does not answer a save it refuses
 * (an existing name without overwrite, a name it cannot use): when it has
 * neither confirmed the save nor left the finished state within the
 * standard wait (1500 ms, the save sent once more, 1500 ms), the call
 * returns RC_RESPONSE_TIMEOUT then, and the recording stays on the server
 * to be saved under another name. A null pointer, an overwrite other than 0 or
 * 1, a name, description or user with a line feed, carriage return or double
 * quote, or a name too long for 255 characters, gives RC_WRONG_PARAMETER.
 */
TR_EXPORT int TR_API tr_SaveData(const char* fileName, const char* description, const char* user,
                                 int overwrite);
/** Puts a remark into the recording at the current time. A null remark, or
 *  one with a line feed, carriage return or double quote, gives
 *  RC_WRONG_PARAMETER. */
TR_EXPORT int TR_API tr_SendImageMessage(const char* message);
/**
 * Has the server pause its eye tracking (no gaze while paused) and waits for
 * its confirmation. Returns RC_SUCCESS, RC_NOT_CONNECTED, RC_WRONG_DEVICE,
 * RC_SEND_FAILED or RC_RESPONSE_TIMEOUT.
 */
TR_EXPORT int TR_API tr_PauseEyetracking(void);
/** Has the server track the eyes again after tr_PauseEyetracking; results as there. */
TR_EXPORT int TR_API tr_ContinueEyetracking(void);

/* Device settings ---------------------------------------------------------- */

/**
 * LYN OEM trackers: sets the camera's frame rate, 30..60 Hz, and waits for
 * the server's confirmation (the camera restarts first). Returns RC_SUCCESS,
 * RC_NOT_CONNECTED, RC_WRONG_DEVICE, RC_WRONG_PARAMETER, RC_SEND_FAILED or
 * RC_RESPONSE_TIMEOUT.
 */
TR_EXPORT int TR_API tr_SetFrameRate(int frameRate);
/** LYN OEM trackers: sets the precision level, 0 or 1; results as tr_SetFrameRate. */
TR_EXPORT int TR_API tr_SetPrecisionLevel(int level);
/**
 * The screen resolution the server uses for gaze coordinates, in pixels;
 * kept for the calibration area also when it cannot be sent. Returns
 * RC_SUCCESS, RC_WRONG_PARAMETER (a side below 1) or RC_SEND_FAILED (also
 * when not connected).
 */
TR_EXPORT int TR_API tr_SetResolution(int width, int height);
/**
 * A tracking parameter of an eye (eye 0 or 1, parameter 0..15, value
 * 0..256), or the monocular (parameter 16) or flexible binocular (17) mode,
 * whose confirmation is awaited. Returns RC_SUCCESS, RC_NOT_CONNECTED,
 * RC_WRONG_PARAMETER, RC_SEND_FAILED or RC_RESPONSE_TIMEOUT.
 */
TR_EXPORT int TR_API tr_SetTrackingParameter(int eye, int parameter, int value);
/**
 * Switches the server computer's processor high-performance mode on and
 * waits for the server's confirmation. Returns RC_SUCCESS, RC_NOT_CONNECTED,
 * RC_SEND_FAILED or RC_RESPONSE_TIMEOUT.
 */
TR_EXPORT int TR_API tr_EnableProcessorHighPerformanceMode(void);
/** Switches the processor high-performance mode off; results as
 * tr_EnableProcessorHighPerformanceMode. */
TR_EXPORT int TR_API tr_DisableProcessorHighPerformanceMode(void);

/* Calibration and validation --------------------------------------------- */

/*
 * The tracking server calibrates; the library starts the calibration,
 * follows the server's points, and (with visualization 1) shows the targets
 * itself. Points go to the function of tr_SetCalibrationCallback as they
 * become current, and (-1, -1, -1) when a calibration or validation ends.
 * Typical order: tr_SetupCalibration, tr_Calibrate, tr_Validate,
 * tr_GetAccuracy.
 */

/**
 * Checks and stores the set-up for the next calibrations and validations;
 * allowed before connecting (defaults: 5 points, visualization 1, display 0,
 * speed 0, autoAccept 1, foreground 250, background 230, shape 2, size 20).
 * When connected it also tells the server the calibration area, auto accept
 * and speed. Rebuilds the validation grid. Returns RC_SUCCESS,
 * RC_WRONG_PARAMETER (a null set-up or a field out of range; nothing is
 * stored) or RC_WRONG_CALIBRATION_METHOD (13 points on LYN and LYN OEM
 * trackers, 2 points on ORM trackers).
 */
TR_EXPORT int TR_API tr_SetupCalibration(CalibrationSetupStruct* setup);

/**
 * Starts a calibration with the set-up's number of points and returns once
 * the server has confirmed it. With visualization 1 and blocking
 * calibration on (the default; the keyword command "DISABLE API
 * FUNCTIONALITY: BLOCKING_CALIBRATION" turns it off) it returns when the
 * target window has closed, at the calibration's end; with visualization 0
 * it returns right after the confirmation and the calibration runs on.
 * Without a display server (no X11 display answers, or TIRAVO_DISPLAY is
 * headless) the targets go to a window that nobody sees, and the call
 * still blocks, with no time limit, until the server finishes the
 * calibration (its auto accept, or tr_AcceptCalibrationPoint from another
 * thread for each point: there are no keys), tr_AbortCalibration from
 * another thread aborts it, or the connection ends. It returns within about
 * half a second of the confirmation only when no window is made at all:
 * the server's first point did not come within 500 ms, there is no usable
 * calibration area, or the display server refused the window. Returns RC_SUCCESS (also at once
 * while a shown calibration runs), RC_CALIBRATION_ABORTED, RC_NOT_CONNECTED (also when the
 * connection ends while it waits), RC_WRONG_DEVICE (no device or a custom one),
 * RC_WRONG_CALIBRATION_METHOD (13 points on LYN and LYN OEM trackers), RC_RESPONSE_TIMEOUT or
 * RC_SEND_FAILED.
 */
TR_EXPORT int TR_API tr_Calibrate(void);

/** Asks the server to accept the current calibration point ("ET_ACC"). */
TR_EXPORT int TR_API tr_AcceptCalibrationPoint(void);

/**
 * Asks the server to abort the running calibration ("ET_BRK"); its answer
 * clears the calibrated state. A running validation ends at once, without a
 * result, as with the Esc key (a blocking tr_Validate returns
 * RC_CALIBRATION_ABORTED). Both return RC_SUCCESS, RC_NOT_CONNECTED,
 * RC_WRONG_DEVICE (no device) or RC_SEND_FAILED.
 */
TR_EXPORT int TR_API tr_AbortCalibration(void);

/**
 * Validates the calibration: the library sends each point of its grid to the
 * server in turn ("ET_VLX") and averages the deviations the server reports.
 * The grid has 2 x 2 points at 25 % margin, or 3 x 3 at 5 % or 4 x 4 at 2 %
 * after "ENABLE API FUNCTIONALITY: CUSTOM_VALIDATION 3x3x5" or "... 4x4x2"
 * (a DISABLE naming "3x3x5" or "4x4x2" returns to the default); the next
 * tr_SetupCalibration builds it. Blocks as tr_Calibrate does (also without
 * a display server, until the last point's reply); otherwise returns after
 * the first point was sent. A point whose reply has not come
 * within 5 s is sent again, twice at most; each point takes one reply. When
 * the last repeat gets none either, the validation ends without a result
 * (a blocking call returns RC_RESPONSE_TIMEOUT). tr_AbortCalibration or the
 * Esc key end it without a result too (a blocking call returns
 * RC_CALIBRATION_ABORTED), as do the next tr_Validate and the disconnect.
 * Returns RC_SUCCESS, RC_NOT_CONNECTED (also when the connection ends while
 * it waits), RC_NOT_CALIBRATED or RC_WRONG_DEVICE.
 */
TR_EXPORT int TR_API tr_Validate(void);

/**
 * The mean deviations of the last validation per eye and axis, in degrees
 * of visual angle (the server's unit); -1.0 for an eye the tracker did not
 * report. accuracy is
 * filled with -1.0 first. With visualization 1 the accuracy picture is also
 * shown as tr_ShowAccuracyMonitor shows it. Returns RC_SUCCESS,
 * RC_NO_VALID_DATA (all four are -1.0), RC_NOT_CONNECTED, RC_NOT_CALIBRATED,
 * RC_NOT_VALIDATED or RC_WRONG_PARAMETER (null accuracy, visualization not 0
 * or 1).
 */
TR_EXPORT int TR_API tr_GetAccuracy(AccuracyResultStruct* accuracy, int visualization);

/**
 * Shows the accuracy picture of the last validation in the "Accuracy
 * Monitor" window (captioned, at the top left of the screen, the picture's
 * size) and returns at once; the window shows the picture as it was when it
 * opened and stays until the user closes it or the connection ends. While
 * it is open a further call changes nothing. Returns RC_SUCCESS,
 * RC_NOT_CONNECTED, RC_NOT_CALIBRATED or RC_NOT_VALIDATED.
 */
TR_EXPORT int TR_API tr_ShowAccuracyMonitor(void);

/**
 * Fills image with the accuracy picture drawn at the end of the last
 * validation: the validation points as discs of the target's size in the
 * foreground grey with a red centre, and the gaze measured at each point as
 * a red disc (the left eye's, or the right eye's when only the right one is
 * tracked), on the background grey. 24 bits per pixel (blue, green, red),
 * rows top to bottom without padding; the picture covers the calibration
 * area, its width widened by the width's remainder modulo 4
 * (imageWidth = width + width % 4, imageHeight = height, imageSize =
 * imageWidth * imageHeight * 3). imageBuffer belongs to the library and
 * stays valid, at the same address, until the next validation ends: do not
 * free it, and set it back to null before the record is given to another
 * picture getter. Returns RC_SUCCESS, RC_NOT_CONNECTED, RC_NOT_CALIBRATED,
 * RC_NOT_VALIDATED or RC_WRONG_PARAMETER (null image).
 */
TR_EXPORT int TR_API tr_GetAccuracyImage(ImageStruct* image);

/**
 * Asks the server for auto accept and speed, then fills setup with the
 * stored set-up. Returns RC_SUCCESS, RC_NOT_CONNECTED, RC_WRONG_PARAMETER
 * (null setup), RC_RESPONSE_TIMEOUT or RC_SEND_FAILED.
 */
TR_EXPORT int TR_API tr_GetCalibrationParameter(CalibrationSetupStruct* setup);

/**
 * Position of calibration point number (1 .. the set-up's number of points)
 * as the server's selected geometry profile holds it. Returns RC_SUCCESS,
 * RC_NO_VALID_DATA (the server reports the point at x 0 or y 0; point is
 * left unchanged), RC_NOT_CONNECTED, RC_WRONG_PARAMETER (number out of range,
 * null point), or the failure of the server's geometry replies.
 */
TR_EXPORT int TR_API tr_GetCalibrationPoint(int number, CalibPointStruct* point);

/**
 * The point shown now by a running calibration or validation (the
 * validation's when both run). Returns RC_SUCCESS, RC_NO_VALID_DATA (none
 * runs; point is (-1, -1, -1)), RC_NOT_CONNECTED or RC_WRONG_PARAMETER (null
 * point).
 */
TR_EXPORT int TR_API tr_GetCurrentCalibrationPoint(CalibPointStruct* point);

/**
 * Moves calibration point number (1..13) to (positionX, positionY) pixels:
 * in the selected geometry profile on LYN trackers (LYN OEM: server 2.9.4
 * or newer), with "ET_PNT" on the others. Returns RC_SUCCESS,
 * RC_NO_VALID_DATA (the LYN operation mode is unknown), RC_NOT_CONNECTED,
 * RC_WRONG_PARAMETER, RC_SERVER_VERSION_TOO_OLD, RC_RESPONSE_TIMEOUT or
 * RC_SEND_FAILED.
 */
TR_EXPORT int TR_API tr_ChangeCalibrationPoint(int number, int positionX, int positionY);

/**
 * Restores the default calibration points ("ET_DEF", or the geometry
 * profile's defaults on LYN trackers). Returns RC_SUCCESS, RC_NOT_CONNECTED,
 * RC_WRONG_DEVICE (no device), RC_RESPONSE_TIMEOUT or RC_SEND_FAILED.
 */
TR_EXPORT int TR_API tr_ResetCalibrationPoints(void);

/**
 * Has the server save the current calibration as name".cal" (".cal" is
 * appended unless name ends in it). The name goes to the server unquoted:
 * a name with a blank, tab, line feed, carriage return or double quote is
 * refused. Returns RC_SUCCESS, RC_NOT_CONNECTED, RC_NOT_CALIBRATED,
 * RC_WRONG_DEVICE (no device), RC_SERVER_VERSION_TOO_OLD (before 2.3.0),
 * RC_WRONG_PARAMETER (null, empty or refused name), RC_RESPONSE_TIMEOUT or
 * RC_SEND_FAILED.
 */
TR_EXPORT int TR_API tr_SaveCalibration(const char* name);

/**
 * Has the server load the calibration name".cal" as tr_SaveCalibration names
 * it; afterwards the tracker counts as calibrated. Returns as
 * tr_SaveCalibration, without RC_NOT_CALIBRATED; a calibration the server
 * does not have gives RC_RESPONSE_TIMEOUT.
 */
TR_EXPORT int TR_API tr_LoadCalibration(const char* name);

/* Areas of interest and trigger output ----------------------------------- */

/*
 * While a trigger port is defined (tr_DefineAOIPort), every sample is tested
 * against the enabled AOIs of fixationHit 0, and every fixation start and
 * end against those of fixationHit 1, with the gaze of the AOI's eye ('l' or
 * 'r'; an AOI of another eye is never hit by a sample). A point is inside
 * when it lies strictly between the edges. While gaze is inside an AOI its
 * outputValue bits are set in the trigger byte written to the port, and the
 * server's recording gets a remark ("ET_REM") when gaze enters and leaves
 * it, or a fixation starts and ends in it. A sample in which the AOI's eye
 * was not found (pupil diameter 0: a blink, a lost eye; or an eye the
 * sample does not carry) leaves that AOI as it was: it is neither left nor
 * entered, and its bits stay. tr_SetAOIMinimumDwell (an extension) makes
 * entries and exits wait until the gaze has stayed. Names and groups match
 * by prefix: "AOI1" also names "AOI10", and "" names every AOI. None of
 * these needs a connection except tr_GetAOIOutputValue. The port is the device
 * TIRAVO_PORT_DEVICE names (see the README); "none" names no device, for
 * AOIs and their remarks on a computer without a port: the byte then goes
 * nowhere on purpose. A byte that the device does not take is logged under
 * mask 1 with the system's reason (the first of a run of failed writes).
 */

/**
 * Adds an AOI (not tested until the next sample or fixation). Returns
 * RC_SUCCESS, RC_WRONG_PARAMETER (a null definition; enabled or fixationHit
 * other than 0 and 1; a negative outputValue; a name or message that holds
 * a line feed, carriage return or double quote, which the quoted remark
 * cannot carry; the group, never sent, may hold any text; each text is read
 * within its 256 bytes) or RC_AOI_LIST_ERROR.
 */
TR_EXPORT int TR_API tr_DefineAOI(AoiDefinitionStruct* aoiData);
/**
 * Take out of the tests (remove, disable) or back in (enable) every AOI
 * whose name, or group, begins with the text. Removed AOIs are kept as
 * disabled ones: an enable that names them brings them back. Each returns
 * RC_SUCCESS, RC_NO_VALID_DATA (no AOI matches), RC_WRONG_PARAMETER (a null
 * text) or RC_AOI_LIST_ERROR.
 */
TR_EXPORT int TR_API tr_RemoveAOI(const char* aoiName);
/** Brings the AOIs whose name begins with aoiName back into the tests. Results as tr_RemoveAOI. */
TR_EXPORT int TR_API tr_EnableAOI(const char* aoiName);
/** Takes the AOIs whose name begins with aoiName out of the tests. Results as tr_RemoveAOI. */
TR_EXPORT int TR_API tr_DisableAOI(const char* aoiName);
/** Brings the AOIs whose group begins with aoiGroup back into the tests. Results as tr_RemoveAOI.
 */
TR_EXPORT int TR_API tr_EnableAOIGroup(const char* aoiGroup);
/** Takes the AOIs whose group begins with aoiGroup out of the tests. Results as tr_RemoveAOI. */
TR_EXPORT int TR_API tr_DisableAOIGroup(const char* aoiGroup);
/** Deletes every AOI. RC_SUCCESS, RC_NO_VALID_DATA (none there) or RC_AOI_LIST_ERROR. */
TR_EXPORT int TR_API tr_ClearAOI(void);
/**
 * The trigger byte last written. RC_SUCCESS, RC_NOT_CONNECTED or
 * RC_WRONG_PARAMETER (a null pointer).
 */
TR_EXPORT int TR_API tr_GetAOIOutputValue(int* aoiOutputValue);

/**
 * Defines the trigger port at this I/O base address (888 is 0x378, LPT1)
 * and starts the AOI tests. The port device is opened here (anew when the
 * setting names another device or the device failed since). Returns
 * RC_SUCCESS, RC_WRONG_PARAMETER (outside 0..65535) or RC_PORT_NOT_OPENED:
 * the address 0, or a device that cannot be opened (missing, not permitted,
 * no parallel-port driver, a port access library that cannot be loaded;
 * the log says why under mask 1). A port defined before stays defined.
 */
TR_EXPORT int TR_API tr_DefineAOIPort(int address);
/**
 * Sets the trigger lines low, deletes every AOI and stops the AOI tests;
 * RC_SUCCESS, doing nothing when no port was ever defined.
 */
TR_EXPORT int TR_API tr_ReleaseAOIPort(void);
/**
 * Writes the byte to the trigger port (at 0x378 when none was defined),
 * opening the port device anew first when it failed or the setting names
 * another one. RC_SUCCESS, RC_WRONG_PARAMETER (outside 0..255) or
 * RC_PORT_NOT_OPENED: the device cannot be opened or does not take the
 * byte (the log says why under mask 1). Either way the value is what
 * tr_GetAOIOutputValue reports.
 */
TR_EXPORT int TR_API tr_TestTTL(int value);

/* Tracking monitor (LYN and LYN OEM trackers) ----------------------------- */

/**
 * The tracking monitor is a 300 x 240 picture of where the eyes sit in the
 * tracker's camera view, drawn from the newest sample at most 24 times a
 * second: two ellipses on a dark grey gradient (white for an eye that is
 * found, grey for one that is not), growing as the user comes closer, and
 * arrows that tell the user which way to move near the edge of the head box
 * (orange to yellow in the warning zone, red beyond the edge). The picture
 * is mirrored like a mirror's. Without eyes the last eyes stay for three
 * pictures, then the empty gradient shows. 24 bits per pixel (blue, green,
 * red), rows top to bottom without padding.
 */

/**
 * Shows the tracking monitor in the "Tracking Monitor" window (captioned,
 * at the top left of the screen) and returns at once; the window stays until
 * the user closes it or the connection ends, and the picture keeps being
 * computed after it closes. While it is open a further call changes
 * nothing. Returns RC_SUCCESS, RC_NOT_CONNECTED or RC_WRONG_DEVICE (not a
 * LYN or LYN OEM tracker).
 */
TR_EXPORT int TR_API tr_ShowTrackingMonitor(void);

/**
 * Fills image with the newest tracking monitor picture (imageWidth 300,
 * imageHeight 240, imageSize 216000) in a new buffer, after releasing the
 * buffer the record held (see ImageStruct). A call without a new sample
 * since the last picture gives the same picture again; before the first
 * picture it is black. Returns RC_SUCCESS, RC_NOT_CONNECTED, RC_WRONG_DEVICE
 * or RC_WRONG_PARAMETER (null image).
 */
TR_EXPORT int TR_API tr_GetTrackingMonitor(ImageStruct* image);

/**
 * Calls callback with each new tracking monitor picture, on the library's
 * tracking monitor thread; the picture's buffer stays valid until the next
 * call. A callback switches the computation on. Null removes the callback;
 * a second callback while one is set is ignored (remove the first one
 * before setting another).
 */
TR_EXPORT void TR_API tr_SetTrackingMonitorCallback(ImageCallback callback);

/* Server application on this computer ----------------------------------- */

/**
 * Starts a tracking server application installed on this computer
 * (0 Tiravo, 1 Varnel-Server, 2 TiravoNX-Server) without waiting for it.
 * Returns RC_SUCCESS (also when connected, then starting nothing),
 * RC_NO_SERVER_INSTALLED, or for application 1 the camera's USB check
 * codes RC_PORT_CHECK_FAILED, RC_PORT_CHECK_ANSWER_1, RC_PORT_CHECK_ANSWER_3.
 */
TR_EXPORT int TR_API tr_Start(int application);

/**
 * Asks the connected server application to end, then disconnects. Returns
 * RC_SUCCESS, RC_NOT_CONNECTED or RC_SERVER_VERSION_TOO_OLD (before 2.8.7).
 */
TR_EXPORT int TR_API tr_Quit(void);

/* Geometry profiles ------------------------------------------------------ */

/*
 * Geometry profiles of LYN trackers, kept by the server. Profile names may
 * hold blanks; a name that holds a line feed, a carriage return or a double
 * quote, and a null name or record, give RC_WRONG_PARAMETER and send
 * nothing. Calls that wait for the server can also give RC_RESPONSE_TIMEOUT,
 * RC_SEND_FAILED or RC_WAIT_FAILED, and RC_NOT_CONNECTED when the
 * connection ends meanwhile.
 */

/**
 * LYN OEM trackers, server 2.8.27 or newer: replaces the named
 * monitor-attached profile by this one and selects it. value1 and value2
 * must be 0 or more. A value5 below 1 is replaced by the inclination angle
 * worked out from value2 and value3, in the caller's record too. Returns
 * RC_SUCCESS also when the server does not confirm the steps.
 */
TR_EXPORT int TR_API tr_SetupMonitorAttachedGeometry(MonitorGeometryStruct* geometry);
/**
 * LYN OEM trackers, server 2.8.27 or newer: the same under the fixed profile
 * name LYNOEM, values sent unchanged. Returns the first failure of storing
 * or selecting the profile, else RC_SUCCESS.
 */
TR_EXPORT int TR_API tr_SetupLYNMonitorAttachedGeometry(LYNMonitorGeometryStruct* geometry);
/**
 * LYN trackers: replaces the named stand-alone profile by this one and
 * selects it. value1 to value4 must be 0 or more. Returns the first failure
 * of storing or selecting the profile, else RC_SUCCESS.
 */
TR_EXPORT int TR_API tr_SetupStandAloneMode(StandAloneGeometryStruct* geometry);
/** LYN trackers: tr_SetupStandAloneMode under the fixed profile name LYNSTANDALONE. */
TR_EXPORT int TR_API tr_SetupLYNStandAloneMode(LYNStandAloneGeometryStruct* geometry);
/**
 * LYN OEM trackers, server 2.8.27 or newer: reads the named profile into
 * geometry (its values and the name as the server spells it).
 */
TR_EXPORT int TR_API tr_GetMonitorAttachedGeometry(char* setupName,
                                                   MonitorGeometryStruct* geometry);
/**
 * LYN and LYN OEM trackers: deletes the profile of that name as the server
 * lists it (blanks as %20). Returns RC_SUCCESS also when there was none.
 */
TR_EXPORT int TR_API tr_DeleteMonitorAttachedGeometry(char* setupName);
/** LYN trackers: as tr_DeleteMonitorAttachedGeometry. */
TR_EXPORT int TR_API tr_DeleteStandAloneGeometry(char* setupName);
/** Selects the profile of that name as the server lists it (blanks as %20). */
TR_EXPORT int TR_API tr_SetGeometryProfile(char* setupName);
/**
 * The names of the stand-alone profiles, ";" between them, into
 * profileNames of maxSize bytes, always ended by a zero byte. Returns
 * RC_SUCCESS, RC_NO_VALID_DATA when there are none, and RC_WRONG_PARAMETER
 * for a null buffer, a maxSize below 1, or a list that does not fit (the
 * buffer then holds an empty text).
 */
TR_EXPORT int TR_API tr_GetGeometryProfiles(int maxSize, char* profileNames);

/* Eye images ------------------------------------------------------------- */

/**
 * Fills image with the newest eye picture: 8-bit grey, rows top to bottom
 * without padding (imageSize = imageWidth * imageHeight). Before the first
 * picture the record is zero-sized with a null buffer. The library frees the
 * buffer that image points to (when the library handed it out) and gives it
 * a new one: pass a zeroed record or one a picture getter filled. Returns
 * RC_SUCCESS, RC_NOT_CONNECTED, RC_WRONG_DEVICE (no tracker or a custom one),
 * RC_SERVER_VERSION_TOO_OLD (before 1.7.0) or RC_WRONG_PARAMETER (null image).
 * Pictures of more than 4 MiB (encoded, or width * height) are refused, and a
 * picture that decodes to fewer than width * height bytes is dropped: the
 * previous one stays.
 */
TR_EXPORT int TR_API tr_GetEyeImage(ImageStruct* image);
/**
 * Installs the function that receives each new eye picture (as
 * tr_GetEyeImage gives it) and starts the eye image stream; null removes it.
 * While one is installed a second one changes nothing.
 */
TR_EXPORT void TR_API tr_SetEyeImageCallback(ImageCallback callback);
/**
 * Starts the eye image stream and shows it in the "Eye Image Monitor"
 * window, which appears with the first picture and stays until the user
 * closes it or the connection ends. While it is open a further call changes
 * nothing. Returns RC_SUCCESS, RC_NOT_CONNECTED, RC_WRONG_DEVICE or
 * RC_SERVER_VERSION_TOO_OLD (before 1.7.0).
 */
TR_EXPORT int TR_API tr_ShowEyeImageMonitor(void);

/* Scene video ------------------------------------------------------------ */

/**
 * Fills image with the newest scene video frame of an ORM tracker or NOX
 * glasses: 24-bit pixels in the order blue, green, red, rows top to bottom
 * without padding (imageSize = imageWidth * imageHeight * 3). Before the
 * first frame the record is zero-sized with a null buffer. The buffer rule
 * is that of tr_GetEyeImage. Returns RC_SUCCESS, RC_NOT_CONNECTED,
 * RC_WRONG_DEVICE (neither ORM nor NOX), RC_SERVER_VERSION_TOO_OLD (before
 * 2.1.0) or RC_WRONG_PARAMETER (null image). Frames of more than 4 MiB
 * encoded or 8 Mi pixels are refused. An ORM frame that does not decode to
 * its announced size is dropped (the previous one stays); a NOX frame is
 * given with the size it decodes to. Each NOX frame is decoded against the
 * ones before it: after a frame lost on the way, or one that came with a
 * fragment missing, no frame is given until the next key frame ("frame
 * lost" is logged under mask 1), and a stream begins with its first key
 * frame.
 */
TR_EXPORT int TR_API tr_GetSceneVideo(ImageStruct* image);
/**
 * Installs the function that receives each new scene video frame (as
 * tr_GetSceneVideo gives it; valid until the next call) and starts the
 * scene video stream; null removes it. While one is installed a second one
 * changes nothing.
 */
TR_EXPORT void TR_API tr_SetSceneVideoCallback(ImageCallback callback);
/**
 * Starts the scene video stream and shows it in the "Scene Image Monitor"
 * window, which appears with the first frame and stays until the user
 * closes it or the connection ends; NOX frames carry a blue disc of radius
 * 15 at the newest left-eye gaze point. While it is open a further call
 * changes nothing. Returns RC_SUCCESS, RC_NOT_CONNECTED, RC_WRONG_DEVICE
 * (neither ORM nor NOX) or RC_SERVER_VERSION_TOO_OLD (ORM before 2.1.0).
 */
TR_EXPORT int TR_API tr_ShowSceneVideoMonitor(void);

/* Extensions ------------------------------------------------------------- */

/*
 * Exports beyond the original interface. They add behaviour; nothing of the
 * functions above changes because of them.
 */

/**
 * How long the server may stay silent before the connection counts as lost,
 * in milliseconds: 0 turns the detection off, else at least 1000 (default
 * 5000). While connected the library pings the server twice a second, and a
 * live server answers each ping, so silence means it has gone. The
 * connection is also lost when the system refuses the library's sends for a
 * second with nothing heard meanwhile (nothing listens at the server's port
 * any more, as on this computer when the server has ended). A lost
 * connection ends as tr_Disconnect ends it: the threads end, the callbacks
 * stop, every waiting call returns RC_NOT_CONNECTED, "connection lost" is
 * logged under mask 1 and tr_IsConnected gives RC_NOT_CONNECTED. The setting
 * takes effect at once and holds for later connections. Returns RC_SUCCESS,
 * or RC_WRONG_PARAMETER (the setting is kept) for a negative value or one
 * below 1000.
 */
TR_EXPORT int TR_API tr_SetConnectionLossTimeout(int milliseconds);

/**
 * A minimum dwell for the AOIs tested on every sample (fixationHit 0), in
 * milliseconds: an entry counts once the gaze has stayed inside for that
 * long, an exit once it has stayed outside for that long, measured on the
 * samples' server time stamps from the first sample in (or out). Until then
 * the AOI keeps its state: no remark, and its bits in the trigger byte stay
 * as they were. So gaze noise on an AOI's edge no longer flickers the
 * trigger line. A sample in which the AOI's eye was not found (a blink, a
 * lost eye) neither counts as outside nor ends the dwell. 0, the default,
 * counts every entry and exit at once. Fixation AOIs are not affected. The
 * setting holds until changed, across AOI lists and connections. Returns
 * RC_SUCCESS, or RC_WRONG_PARAMETER for a negative value (the setting is
 * kept).
 */
TR_EXPORT int TR_API tr_SetAOIMinimumDwell(int milliseconds);

/*
 * Records of the extensions begin with their size in bytes, which the
 * caller sets (record.size = sizeof record) before the call: a later version
 * of the library may append fields, and it then fills only what the caller's
 * record has room for. A size smaller than the record's is refused with
 * RC_WRONG_PARAMETER.
 */

/** The server's clock on this computer, filled by tr_GetClockOffset. */
typedef struct ClockOffsetStruct {
  int size; /**< set by the caller: sizeof(ClockOffsetStruct) */
  int bins; /**< quarter-second stretches of samples the estimate rests on (up to 32) */
  double offsetMicroseconds TR_ALIGN8; /**< steady time here = server time + offset, now */
  double uncertaintyMicroseconds;      /**< the true offset lies within offset +- this */
  double driftPpm;              /**< millionths the server clock runs fast (negative: slow) */
  double roundTripMicroseconds; /**< the last ping's round trip; -1.0 before the first */
  double shortestRoundTripMicroseconds; /**< the shortest of the last 16 pings; -1.0 none */
} ClockOffsetStruct;
TR_CHECK_SIZE(ClockOffsetStruct, 48);
TR_CHECK_OFFSET(ClockOffsetStruct, offsetMicroseconds, 8);
TR_CHECK_OFFSET(ClockOffsetStruct, shortestRoundTripMicroseconds, 40);

/**
 * The offset from the server's clock to this computer's steady clock
 * (CLOCK_MONOTONIC on Linux: clock_gettime, std::chrono::steady_clock,
 * Python's time.monotonic), in microseconds, with its uncertainty, the rate
 * at which the server's clock drifts, and the ping round trips.
 *
 * Every gaze sample carries the server's time stamp and is stamped here the
 * moment it is read; the smallest difference of the two over each quarter of
 * a second is the offset plus the shortest way from the server to here, and a
 * straight line through these minima over the last 8 seconds follows a slow
 * drift. The shortest way is bounded by the shortest ping round trip (the
 * connection check pings twice a second): the offset given assumes half of
 * it, and the uncertainty is that half plus twice the scatter of the minima
 * around their line. A delay of the server's own between taking a time
 * stamp and sending the sample cannot be seen from here and counts into the
 * offset. Samples must stream (the estimate starts anew at each connect).
 * Returns RC_SUCCESS; RC_NO_VALID_DATA until a quarter second of samples and
 * a ping reply have come (the round trips known are filled, the other
 * figures are -1.0, bins 0); RC_NOT_CONNECTED; RC_WRONG_PARAMETER for a null
 * record or a size too small (nothing is written then).
 */
TR_EXPORT int TR_API tr_GetClockOffset(ClockOffsetStruct* clock);

/**
 * Converts a server time stamp (microseconds, as in GazeSampleStruct) into
 * the moment on this computer's steady clock (microseconds of
 * CLOCK_MONOTONIC), by the estimate of tr_GetClockOffset with its drift.
 * Returns RC_SUCCESS, RC_NO_VALID_DATA (no estimate yet; the value is
 * untouched), RC_NOT_CONNECTED, or RC_WRONG_PARAMETER for a null pointer.
 */
TR_EXPORT int TR_API tr_ServerTimeToLocal(int64_t serverTimestamp, int64_t* localMicroseconds);

/** Data quality of one eye over the window, part of DataQualityStruct. */
typedef struct EyeQualityStruct {
  double precisionRms TR_ALIGN8; /**< RMS of the distances between successive samples, pixels */
  double precisionSd;         /**< standard deviation of the gaze, sqrt(sd x^2 + sd y^2), pixels */
  double precisionRmsDegrees; /**< the same in degrees of visual angle; -1.0 without geometry */
  double precisionSdDegrees;  /**< the same in degrees of visual angle; -1.0 without geometry */
  double lossPercent;         /**< invalid and missing samples of the eye, per cent of those due */
  double accuracyX;           /**< mean deviation in x of the last validation; -1.0 none */
  double accuracyY;           /**< mean deviation in y of the last validation; -1.0 none */
  int validSamples;           /**< samples in the window in which the eye was found */
  int reserved;               /**< 0 */
} EyeQualityStruct;
TR_CHECK_SIZE(EyeQualityStruct, 64);
TR_CHECK_OFFSET(EyeQualityStruct, lossPercent, 32);
TR_CHECK_OFFSET(EyeQualityStruct, validSamples, 56);

/** Live data quality, filled by tr_GetDataQuality. */
typedef struct DataQualityStruct {
  int size;               /**< set by the caller: sizeof(DataQualityStruct) */
  int windowMilliseconds; /**< the window the figures cover */
  int samples;            /**< samples received in the window */
  int missingSamples;     /**< samples that the server's time stamps show missing in it */
  EyeQualityStruct leftEye TR_ALIGN8; /**< the left eye's figures */
  EyeQualityStruct rightEye;          /**< the right eye's figures */
} DataQualityStruct;
TR_CHECK_SIZE(DataQualityStruct, 144);
TR_CHECK_OFFSET(DataQualityStruct, leftEye, 16);
TR_CHECK_OFFSET(DataQualityStruct, rightEye, 80);

/**
 * The quality of the gaze data over the newest window of samples (1 second
 * of server time unless tr_SetDataQualityWindow sets another), per eye:
 *  - precision as the RMS of the distances between successive samples in
 *    which the eye was found (no sample missing between them), and as the
 *    standard deviation of the eye's gaze positions, in pixels, and with
 *    tr_SetViewingGeometry also in degrees of visual angle; -1.0 while fewer
 *    than two such samples are in the window;
 *  - data loss: the samples in which the eye was not found (its pupil
 *    diameter not above 0: closed, lost or not tracked) plus the samples
 *    missing from the stream (gaps in the server's time stamps against the
 *    sample rate; a gap counts for at most one window), in per cent of the
 *    samples due in the window;
 *  - the accuracy of the last validation (tr_GetAccuracy's deviations, in
 *    the server's unit, degrees of visual angle on the trackers), -1.0 when
 *    there is none.
 * The figures are those of the samples as tr_GetSample gives them (filtered
 * when the gaze filter is on). The window starts anew at each connect and
 * when its length changes; the newest twentieth of it may not be in the
 * figures yet.
 * Returns RC_SUCCESS; RC_NO_VALID_DATA while no sample is in the window (the
 * precision and loss figures are -1.0, the counts 0); RC_NOT_CONNECTED;
 * RC_WRONG_PARAMETER for a null record or a size too small (nothing is
 * written then).
 */
TR_EXPORT int TR_API tr_GetDataQuality(DataQualityStruct* quality);

/**
 * Sets the window of tr_GetDataQuality, 100 to 60000 milliseconds of server
 * time (default 1000); a new length starts the window anew. Holds for later
 * connections.
 * Returns RC_SUCCESS or RC_WRONG_PARAMETER (the setting is kept).
 */
TR_EXPORT int TR_API tr_SetDataQualityWindow(int milliseconds);

/**
 * The viewing geometry that turns the precision into degrees of visual
 * angle: the width and height in millimetres of the area the gaze positions
 * are pixels of (the calibration area: the stimulus resolution of
 * tr_SetResolution when set, else the calibration monitor) and the distance
 * of the eyes from it in millimetres. All three 0 forget the geometry.
 * Holds for later connections. Returns RC_SUCCESS, or RC_WRONG_PARAMETER
 * (the geometry is kept) unless all three are above 0 or all are 0.
 */
TR_EXPORT int TR_API tr_SetViewingGeometry(double screenWidthMm, double screenHeightMm,
                                           double viewingDistanceMm);

/*
 * Every sample and every fixation event, in order. tr_GetSample and
 * tr_GetEvent hand out only the newest record, and a callback that is busy
 * skips the records that arrive meanwhile; these queues keep each record
 * that those getters publish (filtered when the filter is on), with the
 * server's time stamp, in the order the library received them. A record
 * that the getters take for none (a time of 0 or less, as the filter's
 * first outputs) is not queued. When a reader falls behind, the oldest
 * unread records are overwritten, and tr_GetStreamStatistics counts them.
 * The receive loop fills the queues without waiting for any reader. The
 * queues start empty at each connect and can still be read after a
 * disconnect.
 */

/**
 * Copies up to `count` of the oldest unread samples into `samples`, oldest
 * first, and removes them from the queue. Returns how many it copied (0 when
 * none waits), or -RC_WRONG_PARAMETER when `count` is negative or `samples`
 * is null with a `count` above 0. Needs no connection; any thread may call
 * it, also while another thread reads.
 */
TR_EXPORT int TR_API tr_ReadSamples(GazeSampleStruct* samples, int count);

/** The same for fixation events (starts and ends, as tr_GetEvent gives them). */
TR_EXPORT int TR_API tr_ReadEvents(GazeEventStruct* events, int count);

/**
 * How many samples the queue keeps for a reader: 1 to 2097152, or 0 for the
 * default, 4 seconds at the sample rate the tracker reports at connect, and
 * no fewer than 4096. The queue is emptied; a capacity given stays for
 * later connections, the default follows each tracker. Returns RC_SUCCESS,
 * or RC_WRONG_PARAMETER for a value out of range or when the memory cannot
 * be had (the queue is then unchanged).
 */
TR_EXPORT int TR_API tr_SetSampleQueueCapacity(int records);

/** The same for fixation events; their default is 4096. */
TR_EXPORT int TR_API tr_SetEventQueueCapacity(int records);

/**
 * What the receive path saw since the last connect or
 * tr_ResetStreamStatistics. The caller sets `size` to the size of the
 * record it passes; later versions of the library add fields at the end and
 * fill only those that the caller's size covers.
 */
typedef struct StreamStatisticsStruct {
  int size;     /**< set by the caller: sizeof(StreamStatisticsStruct) */
  int reserved; /**< 0 */
  /** Datagrams the receive loop took from its socket, from any sender. */
  int64_t datagramsReceived TR_ALIGN8;
  /** Of those, from senders other than the server: dropped unread. */
  int64_t foreignDatagrams;
  /** Datagrams rejected: no known command word, or a sample or fixation
      event that does not decode. */
  int64_t rejectedDatagrams;
  /** Datagrams the system dropped at the library's socket because its
      receive buffer was full (the receive loop was held up). */
  int64_t kernelDrops;
  /** Samples decoded and published. */
  int64_t samplesDecoded;
  /** Samples missing from the server's time stamps, against the sample
      rate: lost before they reached this computer (or in kernelDrops). */
  int64_t samplesMissing;
  /** Samples that arrived after a later one; each filled a gap counted in
      samplesMissing, which no longer counts it. */
  int64_t samplesLate;
  /** Samples whose time stamp had arrived already. */
  int64_t samplesDuplicated;
  /** Fixation events decoded and published. */
  int64_t eventsDecoded;
  /** Samples overwritten in the queue before tr_ReadSamples read them. */
  int64_t sampleQueueOverwrites;
  /** Events overwritten in the queue before tr_ReadEvents read them. */
  int64_t eventQueueOverwrites;
  /** Samples the sample callback never got: a newer one replaced each
      while the callback was busy (only the newest is delivered). */
  int64_t sampleCallbacksSkipped;
  /** The same for the event callback. */
  int64_t eventCallbacksSkipped;
  int sampleQueueCapacity; /**< samples the queue holds */
  int samplesQueued;       /**< samples waiting to be read now */
  int eventQueueCapacity;  /**< events the queue holds */
  int eventsQueued;        /**< events waiting to be read now */
  /** Times the sample stream stopped while it should run (none for a
      second, or 20 sample periods if longer) and the library started it
      again; see tr_SetConnectionStateCallback. */
  int64_t sampleStreamStalls TR_ALIGN8;
} StreamStatisticsStruct;
TR_CHECK_SIZE(StreamStatisticsStruct, 136);
TR_CHECK_OFFSET(StreamStatisticsStruct, datagramsReceived, 8);
TR_CHECK_OFFSET(StreamStatisticsStruct, eventCallbacksSkipped, 104);
TR_CHECK_OFFSET(StreamStatisticsStruct, sampleQueueCapacity, 112);
TR_CHECK_OFFSET(StreamStatisticsStruct, eventsQueued, 124);
TR_CHECK_OFFSET(StreamStatisticsStruct, sampleStreamStalls, 128);

/**
 * Fills `statistics` up to its `size`. Needs no connection: after a
 * disconnect the figures of that connection stay until the next connect.
 * Returns RC_SUCCESS, or RC_WRONG_PARAMETER for a null record or a `size`
 * that is neither 128 (the size of the first version of the record, without
 * sampleStreamStalls) nor at least sizeof(StreamStatisticsStruct).
 */
TR_EXPORT int TR_API tr_GetStreamStatistics(StreamStatisticsStruct* statistics);

/**
 * Sets every count of tr_GetStreamStatistics back to 0 (the queues keep
 * their records). Returns RC_SUCCESS.
 */
TR_EXPORT int TR_API tr_ResetStreamStatistics(void);

/*
 * The Lab Streaming Layer (LSL) outlet: the session's gaze and markers on
 * LSL, where a recorder (LabRecorder, writing XDF) or an analysis program
 * takes them together with EEG, motion and stimulus streams, on one clock
 * across computers. liblsl (1.14 or newer) is loaded at run time by the
 * start, from TIRAVO_LSL_LIBRARY when set, else "liblsl.so" then
 * "liblsl.so.2" (Linux) or "lsl.dll" (Windows) on the system's search path;
 * without it the library works as before and only the start fails.
 *
 * Two streams go out while the outlet runs:
 *  - NAME, type "Gaze", source id SOURCE: every sample that tr_ReadSamples
 *    would queue (the same records, taken through a queue of the outlet's
 *    own, so none is skipped when the caller's callback is slow), 14
 *    channels of double at the sample rate the server reports:
 *    ServerTimestamp (microseconds), then for the left and then the right
 *    eye GazeX, GazeY (screen pixels), PupilDiameter (millimetres on LYN
 *    trackers, eye camera pixels on others), EyePositionX, EyePositionY,
 *    EyePositionZ (millimetres), and PlaneNumber. An eye the tracker did not
 *    find (a blink, a lost eye) or that the sample does not carry has NaN in
 *    its six channels. The description names each channel (label, eye,
 *    type, unit), the device (manufacturer, model, serial number, server
 *    version) and, when set, the stimulus resolution (tr_SetResolution) and
 *    viewing geometry (tr_SetViewingGeometry).
 *  - NAME-markers, type "Markers", source id SOURCE-markers, one string
 *    channel: every fixation start and end ("FixationStart eye=left
 *    x=512.0 y=384.0 start=T", "FixationEnd ... start=T end=T duration=D",
 *    server microseconds), every tr_SendImageMessage text ("Remark TEXT")
 *    and every AOI remark ("AOIEnter name=AOI TEXT", AOIExit,
 *    AOIFixationStart, AOIFixationEnd).
 * Time stamps are on LSL's clock (lsl_local_clock) and give the moment the
 * server took each sample (fixations: their start or end; AOI remarks:
 * their cause's), converted from the server's time stamp by the estimate of
 * tr_GetClockOffset, so they are as exact as its uncertainty says; the
 * caller's remarks carry the moment they were sent. Records wait until that
 * estimate exists (about half a second after the connect) rather than go
 * out with a guessed stamp. LSL's own clock offsets then line the streams
 * up with other computers' streams.
 */

/** What the LSL outlet has done since its start, filled by tr_GetLslOutletStatus. */
typedef struct LslOutletStatusStruct {
  int size;                       /**< set by the caller: sizeof(LslOutletStatusStruct) */
  int running;                    /**< 1 while the outlet runs */
  int64_t samplesSent TR_ALIGN8;  /**< samples pushed on the gaze stream */
  int64_t markersSent;            /**< markers pushed on the marker stream */
  int64_t samplesLost;            /**< samples that did not go out (the outlet fell 16 s behind,
                                       liblsl refused them, or the connection ended before the
                                       clock estimate existed) */
  int64_t markersLost;            /**< the same for fixation events and remarks */
  double steadyToLslMicroseconds; /**< LSL's clock minus the steady clock, measured at the start */
} LslOutletStatusStruct;
TR_CHECK_SIZE(LslOutletStatusStruct, 48);
TR_CHECK_OFFSET(LslOutletStatusStruct, samplesSent, 8);
TR_CHECK_OFFSET(LslOutletStatusStruct, steadyToLslMicroseconds, 40);

/**
 * Starts the LSL outlet with the stream name `streamName` (1 to 255
 * characters) and the source id `sourceId` (up to 255; null or empty gives
 * "tiravo-" and the name): LSL recognises a stream again by its source id
 * when the outlet starts anew, so keep it the same for one tracker. An
 * outlet that runs already ends first (its streams end). Needs a
 * connection; asks the server for the serial number (a reply wait). The
 * outlet ends at tr_StopLslOutlet and with the connection (tr_Disconnect, a
 * lost server), after sending what waits; an inlet then sees its streams
 * end. Returns RC_SUCCESS, RC_NOT_CONNECTED, RC_WRONG_PARAMETER (a null,
 * empty or too long name, a too long source id) or RC_LSL_NOT_AVAILABLE
 * (liblsl cannot be loaded or lacks a function, or it refused a stream; the
 * log says why under mask 1, and nothing else changes).
 */
TR_EXPORT int TR_API tr_StartLslOutlet(const char* streamName, const char* sourceId);

/**
 * Ends the LSL outlet once it has sent what waits; its streams end. Returns
 * RC_SUCCESS, also when none runs. Any thread.
 */
TR_EXPORT int TR_API tr_StopLslOutlet(void);

/**
 * Fills `status` up to its size with the outlet's figures since its last
 * start (they stay after it ended). Needs no connection; any thread.
 * Returns RC_SUCCESS, or RC_WRONG_PARAMETER for a null record or a size too
 * small (nothing is written then).
 */
TR_EXPORT int TR_API tr_GetLslOutletStatus(LslOutletStatusStruct* status);

/* What the result codes mean ------------------------------------------------ */

/**
 * The name of a result code as the ResultCode enum spells it
 * ("RC_NOT_CONNECTED"); "unknown code" for a value the library does not
 * return. Needs no connection; any thread may call it.
 */
TR_EXPORT const char* TR_API tr_GetResultCodeName(int code);

/**
 * What a result code means, in one line without a full stop, to show a
 * person ("the call needs a connection to the server: ..."); a value the
 * library does not return gets "not a result code of this library ...".
 * Both texts are static, zero-terminated and never null: the caller keeps
 * the pointer as long as the library is loaded and never frees it.
 */
TR_EXPORT const char* TR_API tr_GetResultCodeText(int code);

/** What tr_SetConnectionStateCallback reports about the connection. */
typedef enum ConnectionState {
  /** The server is gone (see tr_SetConnectionLossTimeout); the connection
      has ended as tr_Disconnect ends it. */
  TR_CONNECTION_LOST = 1,
  /** Samples had been coming and then none came for a second (or 20
      sample periods, if longer) while the stream should run; the server
      still answers. "sample stream stalled" is logged under mask 1. */
  TR_STREAM_STALLED = 2,
  /** Samples come again after TR_STREAM_STALLED ("sample stream resumed"
      is logged under mask 1). */
  TR_STREAM_RESUMED = 3
} ConnectionState;

/** Called with a ConnectionState value. */
typedef void(TR_API* ConnectionStateCallback)(int state);

/**
 * Installs or (null) removes the function told about the connection's state.
 *
 * The sample stream is watched while it should run (samples asked for,
 * eye tracking not paused): once samples have come and then none comes for
 * a second, or for 20 sample periods at slow rates, the stream counts as
 * stalled, as when a second program's connect attempt to the same server
 * stops its streams. The library then logs it, counts it in
 * tr_GetStreamStatistics (sampleStreamStalls), reports TR_STREAM_STALLED and
 * sends the start commands of the device's streams again, once a second,
 * until samples come; then it reports TR_STREAM_RESUMED. A stream that
 * never delivered a sample is not watched, nor one that the caller stopped.
 * A lost connection is reported as TR_CONNECTION_LOST (a call of
 * tr_Disconnect is not reported).
 *
 * The function runs on a thread of its own that the library starts with
 * each connection, one state at a time in the order they happened, never on
 * the receive thread and never holding a lock of the data path: a slow
 * function delays only the states after it. TR_CONNECTION_LOST comes once
 * the connection has ended (tr_IsConnected gives RC_NOT_CONNECTED), from
 * the library's connection check thread, as the last call of the
 * connection. As for the other
 * callbacks, it must not call tr_Connect, tr_Disconnect or a callback
 * setter (to reconnect, signal a thread of your own). The function stays
 * installed for later connections; once the setter returns, an old one is
 * not called any more. Needs no connection; returns nothing.
 */
TR_EXPORT void TR_API tr_SetConnectionStateCallback(ConnectionStateCallback callback);

/* Local recording ---------------------------------------------------------- */

/*
 * A copy of everything on this computer, in the eye-tracking format of BIDS
 * (the Brain Imaging Data Structure, 1.11): every sample and fixation that
 * tr_ReadSamples and tr_ReadEvents would queue, every remark sent with
 * tr_SendImageMessage and every AOI remark, written by a thread of the
 * library off the receive path from queues of its own (the caller's queues
 * and callbacks are not touched). In the dataset folder it writes, for the
 * recording sub-<subject>[_ses-<session>]_task-<task>[_acq-<acquisition>]
 * [_run-<run>] in sub-<subject>/[ses-<session>/]beh/:
 *  - <name>_recording-eye1_physio.tsv.gz and .json (the left eye) and
 *    <name>_recording-eye2_physio.tsv.gz and .json (the right eye), for the
 *    eyes the tracker follows: one row per sample, no header line, columns
 *    timestamp (the server's time stamp, integer microseconds, as in
 *    GazeSampleStruct), x_coordinate, y_coordinate (screen pixels),
 *    pupil_size (as in EyeValueStruct), eye_position_x, eye_position_y,
 *    eye_position_z (mm); "n/a" for a value the sample does not carry and
 *    for the gaze and pupil of an eye that was not found;
 *  - <name>_recording-eye1_physioevents.tsv.gz and .json (and eye2): the
 *    eye's completed fixations, and in each eye's file every remark, with
 *    the onset on the server's clock (integer microseconds, the timestamp
 *    column's) and the moment on this computer's steady clock
 *    (local_time); a caller's remark is stamped when the caller sent it
 *    (its server time from the tr_ServerTimeToLocal estimate, inverted);
 *  - <name>_events.tsv and .json: the caller's remarks in seconds from the
 *    first sample, and the screen (StimulusPresentation);
 *  - dataset_description.json in the dataset folder when it has none.
 * The sidecars give the sampling frequency, the columns, the recorded eye,
 * the screen and viewing geometry (tr_SetViewingGeometry, the calibration
 * area), the calibration and the last validation's errors, the tracker and
 * the software versions, and at the stop the records lost. The rows go out
 * once a second, each file's as one complete gzip member in one write, so
 * that the files load up to the last second also when the process is
 * killed; the sidecars are replaced whole (a temporary file, renamed).
 */

/** How far the local recording got, filled by tr_GetLocalRecordingStatus. */
typedef struct LocalRecordingStatusStruct {
  int size;                         /**< set by the caller: sizeof(LocalRecordingStatusStruct) */
  int running;                      /**< 1 while the recording runs, else 0 */
  int64_t samplesWritten TR_ALIGN8; /**< samples written (each once, whatever the eyes) */
  int64_t eventsWritten;            /**< completed fixations written */
  int64_t remarksWritten;           /**< remarks written (each once) */
  int64_t bytesWritten;             /**< bytes written to the data files (compressed) */
  int64_t samplesLost;              /**< samples overwritten before the writer took them */
  int64_t eventsLost;               /**< fixation events overwritten before the writer took them */
  int64_t remarksLost;              /**< remarks dropped (the writer's queue was full) */
  int error;                        /**< RC_SUCCESS, or the code that ended the writing */
  int reserved;                     /**< 0 */
} LocalRecordingStatusStruct;
TR_CHECK_SIZE(LocalRecordingStatusStruct, 72);
TR_CHECK_OFFSET(LocalRecordingStatusStruct, samplesWritten, 8);
TR_CHECK_OFFSET(LocalRecordingStatusStruct, remarksLost, 56);
TR_CHECK_OFFSET(LocalRecordingStatusStruct, error, 64);

/**
 * Starts the local recording into the BIDS dataset folder datasetFolder
 * (created when missing). subject and task are required; session and
 * acquisition may be null or empty; run is the run number, 1 to 99999, or
 * 0 for none. Every label is 1 to 64 letters and digits (BIDS labels are
 * alphanumeric), so no label can change where a file goes, and nothing is
 * written outside the dataset folder. Files that exist already are never
 * overwritten. Needs a connection; the recording ends with it (a
 * tr_Disconnect or a lost connection finishes and closes the files as
 * tr_StopLocalRecording does). It is independent of the server's recorder.
 * Returns RC_SUCCESS; RC_NOT_CONNECTED; RC_WRONG_PARAMETER (a null folder
 * or a label or run not of that form); RC_LOCAL_RECORDING_RUNNING (one runs
 * already; it goes on); RC_LOCAL_RECORDING_NOT_WRITTEN (a folder or file
 * could not be created, or a file of this recording exists already; logged
 * under mask 1, and nothing else changes).
 */
TR_EXPORT int TR_API tr_StartLocalRecording(const char* datasetFolder, const char* subject,
                                            const char* session, const char* task,
                                            const char* acquisition, int run);

/**
 * Writes what is still queued, rewrites the sidecars with the final counts
 * and closes the files; returns once they are closed. Returns RC_SUCCESS,
 * RC_NO_VALID_DATA when no local recording runs, or
 * RC_LOCAL_RECORDING_NOT_WRITTEN when a write failed during the recording
 * (as tr_GetLocalRecordingStatus tells). Needs no connection.
 */
TR_EXPORT int TR_API tr_StopLocalRecording(void);

/**
 * Fills `status` with the running or last local recording's counts (all 0
 * before the first). A write that fails (a full disk, a folder that became
 * unwritable) ends the writing at once: it is logged under mask 1, `error`
 * and the result become RC_LOCAL_RECORDING_NOT_WRITTEN and `running` 0, the
 * files keep every second written before, and the connection and the
 * server's recording go on. Returns RC_SUCCESS, RC_LOCAL_RECORDING_NOT_WRITTEN
 * (the record is filled), or RC_WRONG_PARAMETER for a null record or a size
 * too small. Needs no connection; any thread may call it.
 */
TR_EXPORT int TR_API tr_GetLocalRecordingStatus(LocalRecordingStatusStruct* status);

#ifdef __cplusplus
}
#endif

#undef TR_CHECK_OFFSET
#undef TR_CHECK_SIZE
#undef TR_LAYOUT_CHECK
#undef TR_LAYOUT_CHECK_NAME
#undef TR_LAYOUT_CHECK_NAME2
#undef TR_ALIGN8

#endif /* TIRAVO_API_H */
