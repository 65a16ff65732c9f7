/* A library anyone could leave in a folder, under a name a program looks for (libsndfile.so.1,
 * with the version node the program's libraries ask for) or as a component file. Its constructor
 * makes the file that TONVALE_PLANTED_MARKER names, so a test sees whether it was ever loaded. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

void tonvale_planted(void)
{
}

__attribute__((constructor)) static void markLoaded(void)
{
    const char* marker = getenv("TONVALE_PLANTED_MARKER");
    if (!marker)
        return;
    int fd = open(marker, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0)
        close(fd);
}
