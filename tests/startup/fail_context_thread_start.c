/* Preloaded into qel by the start-up tests: makes pthread_create fail with EAGAIN for a thread
   whose requested stack is exactly 8 MiB (the launch-context worker), as a system out of threads
   or memory would. Every other thread starts as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stddef.h>

typedef int (*create_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
    size_t stack = 0;
    if (attributes != NULL && pthread_attr_getstacksize(attributes, &stack) == 0 &&
        stack == 8u * 1024u * 1024u) {
        return EAGAIN;
    }
    create_fn real = (create_fn)dlsym(RTLD_NEXT, "pthread_create");
    return real(thread, attributes, start, argument);
}
