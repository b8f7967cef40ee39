// The recording and device-setting exports, declared here as the public
// header will declare them, until it does.
#pragma once

#include "TiravoAPI.h"

#ifdef __cplusplus
extern "C" {
#endif

TR_EXPORT int TR_API tr_StartRecording(void);
TR_EXPORT int TR_API tr_StopRecording(void);
TR_EXPORT int TR_API tr_PauseRecording(void);
TR_EXPORT int TR_API tr_ContinueRecording(const char* message);
TR_EXPORT int TR_API tr_ClearRecordingBuffer(void);
TR_EXPORT int TR_API tr_SaveData(const char* fileName, const char* description, const char* user,
                                 int overwrite);
TR_EXPORT int TR_API tr_SendImageMessage(const char* message);
TR_EXPORT int TR_API tr_PauseEyetracking(void);
TR_EXPORT int TR_API tr_ContinueEyetracking(void);

TR_EXPORT int TR_API tr_SetFrameRate(int frameRate);
TR_EXPORT int TR_API tr_SetPrecisionLevel(int level);
TR_EXPORT int TR_API tr_SetResolution(int width, int height);
TR_EXPORT int TR_API tr_SetTrackingParameter(int eye, int parameter, int value);
TR_EXPORT int TR_API tr_EnableProcessorHighPerformanceMode(void);
TR_EXPORT int TR_API tr_DisableProcessorHighPerformanceMode(void);

#ifdef __cplusplus
}
#endif
