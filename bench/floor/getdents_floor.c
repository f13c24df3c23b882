/* The least a walk of a tree costs: every folder listed with getdents64 and nothing else done
 * with the names (no sorting, no copies, no stat). Folders are opened relative to their parent's
 * descriptor; with several threads, a thread whose own work runs short of what others are
 * waiting for hands sub-folders out by path relative to the root.
 *
 * usage: scratchwell-bench-floor THREADS ROOT
 * Prints the number of entries below ROOT. */

#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { BufferBytes = 32768, MaxDepth = 64 };

struct Shared {
    int root;
    pthread_mutex_t lock;
    pthread_cond_t more;
    char** paths; /* folders handed out, relative to root */
    size_t count, capacity;
    atomic_uint idle;
    unsigned threads;
    int done;
    atomic_ulong entries;
};

static void Push(struct Shared* s, const char* path)
{
    pthread_mutex_lock(&s->lock);
    if (s->count == s->capacity) {
        s->capacity = s->capacity ? s->capacity * 2 : 256;
        s->paths = realloc(s->paths, s->capacity * sizeof *s->paths);
        if (!s->paths) abort();
    }
    s->paths[s->count++] = strdup(path);
    pthread_cond_signal(&s->more);
    pthread_mutex_unlock(&s->lock);
}

/* Lists the folder open at fd (path: relative to the root), descending into its sub-folders
 * on this thread, or handing them out while others wait for work. */
static unsigned long Walk(struct Shared* s, int fd, char* path, size_t length, int depth, char* buffer)
{
    unsigned long entries = 0;
    for (;;) {
        const long n = getdents64(fd, buffer, BufferBytes);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            const struct dirent64* e = (const struct dirent64*)(buffer + at);
            at += e->d_reclen;
            if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
            ++entries;
            if (e->d_type != DT_DIR) continue;
            const size_t name = strlen(e->d_name);
            if (length + name + 2 > 4096) continue;
            path[length] = '/';
            memcpy(path + length + 1, e->d_name, name + 1);
            if (s->threads > 1 && (depth >= MaxDepth || atomic_load_explicit(&s->idle, memory_order_relaxed) > 0)) {
                Push(s, path);
            } else {
                const int child = openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
                if (child >= 0) {
                    char* own = malloc(BufferBytes);
                    entries += Walk(s, child, path, length + 1 + name, depth + 1, own);
                    free(own);
                    close(child);
                }
            }
            path[length] = '\0';
        }
    }
    return entries;
}

static void* Worker(void* argument)
{
    struct Shared* s = argument;
    char* buffer = malloc(BufferBytes);
    char path[4096];
    for (;;) {
        pthread_mutex_lock(&s->lock);
        ++s->idle;
        while (s->count == 0 && !s->done) {
            if (s->idle == s->threads) {
                s->done = 1;
                pthread_cond_broadcast(&s->more);
                break;
            }
            pthread_cond_wait(&s->more, &s->lock);
        }
        if (s->count == 0) {
            pthread_mutex_unlock(&s->lock);
            break;
        }
        --s->idle;
        char* next = s->paths[--s->count];
        pthread_mutex_unlock(&s->lock);
        strcpy(path, next);
        free(next);
        const int fd = openat(s->root, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            atomic_fetch_add(&s->entries, Walk(s, fd, path, strlen(path), 0, buffer));
            close(fd);
        }
    }
    free(buffer);
    return NULL;
}

int main(int argc, char** argv)
{
    if (argc != 3 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: %s THREADS ROOT\n", argv[0]);
        return 2;
    }
    struct Shared s = {.lock = PTHREAD_MUTEX_INITIALIZER, .more = PTHREAD_COND_INITIALIZER};
    s.threads = (unsigned)atoi(argv[1]);
    s.root = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s.root < 0) {
        perror(argv[2]);
        return 1;
    }
    Push(&s, ".");
    pthread_t* threads = calloc(s.threads, sizeof *threads);
    for (unsigned t = 1; t < s.threads; ++t) pthread_create(&threads[t], NULL, Worker, &s);
    Worker(&s);
    for (unsigned t = 1; t < s.threads; ++t) pthread_join(threads[t], NULL);
    printf("%lu\n", atomic_load(&s.entries));
    return 0;
}
