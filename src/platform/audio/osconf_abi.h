#pragma once
// The binary interface of the audio library in SDK/ (libosConfLib.so), shared by the library
// and the program that loads it at run time. C linkage; names and text are UTF-16.
//
// PropertyControl: value and param each point to a field that holds a pointer to a
// caller-owned buffer of OSCONF_BUFFER_BYTES, cleared by the caller before each call. A write
// takes the value in binary at the start of the value buffer (int32, or float32 for the scalar
// volumes) and, when param is given, an int32 channel in the parameter buffer. A read returns
// the value as NUL-terminated UTF-16 text in the value buffer. 0 means success.

#include <stdint.h>

#define OSCONF_BUFFER_BYTES 1024

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  uint32_t id;        // index in the library's endpoint list of its flow
  uint32_t type;      // 1 headset playback, 2 headset capture; 0 = no endpoint
  uint32_t reserved;  // carried unchanged
  uint32_t state;     // 1 = present
} AudioEndpoint;

enum { kOsConfFlowPlayback = 0, kOsConfFlowCapture = 1 };

typedef int (*OsConfLibInitFn)(void);
typedef int (*OsConfLibUnInitFn)(void);
typedef int (*OsConfCreateDeviceListFn)(void);
typedef int (*OsConfGetDeviceCountFn)(int flow, unsigned* count);
typedef int (*OsConfGetDeviceByIdFn)(int flow, unsigned index, AudioEndpoint* out);
typedef int (*OsConfPropertyControlFn)(AudioEndpoint endpoint, const char16_t* name, void** value,
                                       void** param, int set);
typedef int (*OsConfRegisterCallbackFn)(void* callback, void* context);
typedef int (*OsConfNoArgFn)(void);

#ifdef __cplusplus
}
#endif
