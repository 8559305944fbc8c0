/* The C entry points of the core library velto_core: everything the UI calls.
 *
 * A call names an API function by number and passes its arguments as one buffer in the bridge's
 * positional encoding (the handle first for methods of the API object). The core decodes the
 * buffer before the entry point returns, so the caller keeps and frees its own buffer.
 *
 * Replies start with one byte: 0 success and the result, 1 failure and the encoded error,
 * 2 end of a stream, 3 refused at the call boundary (unknown function, unknown handle, malformed
 * arguments, full queue, a body that threw) and a text saying why.
 *
 * core_dispatch_sync runs a sync function on the calling thread and returns its reply, which the
 * caller frees with core_reply_free. core_dispatch_port runs a worker or async function and posts
 * exactly one reply to `port` through the registered poster; a function called through the wrong
 * entry point is refused. No exception and no abort crosses these functions. */
#ifndef VELTO_CORE_H
#define VELTO_CORE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define VELTO_EXPORT __declspec(dllexport)
#else
#define VELTO_EXPORT __attribute__((visibility("default")))
#endif

typedef struct VeltoReply {
  uint8_t* data;
  int32_t len;
} VeltoReply;

/* Hands one port reply to the UI; returns whether the port was open. May be called from any of
 * the core's threads; `bytes` is valid only during the call. */
typedef bool (*VeltoReplyPoster)(int64_t port, const uint8_t* bytes, int32_t len, void* context);

/* The first 32 bits of the SHA-256 of the API manifest this library was built from. */
VELTO_EXPORT uint32_t core_content_hash(void);
VELTO_EXPORT VeltoReply core_dispatch_sync(int32_t function, const uint8_t* args, int32_t len);
VELTO_EXPORT void core_dispatch_port(int32_t function, int64_t port, const uint8_t* args, int32_t len);
VELTO_EXPORT void core_reply_free(uint8_t* data, int32_t len);
/* The one poster of port replies; null drops them. */
VELTO_EXPORT void core_set_reply_poster(VeltoReplyPoster poster, void* context);
/* One more reference to the API object `handle` (for a call to consume). */
VELTO_EXPORT void core_bridge_retain(uint64_t handle);
/* One reference fewer; the handle is gone with its last. */
VELTO_EXPORT void core_bridge_release(uint64_t handle);
/* As the process ends: forgets every handle (a later retain or release of one finds nothing),
 * asks the tasks of their cores to stop, cuts every request to the service in flight (and refuses
 * every later one) and waits, at most `wait_ms` milliseconds, until every core is let go: the
 * calls it was running finished, its tasks done. Then it waits until every core is gone (its
 * tasks joined, its store closed), however slowly the machine closes them, up to a minute.
 * Returns whether every core is gone. Nothing may be called with a handle afterwards. */
VELTO_EXPORT bool core_end_all(int32_t wait_ms);

#ifdef __cplusplus
}
#endif

#endif
