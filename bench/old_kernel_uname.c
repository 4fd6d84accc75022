/* Preloaded (LD_PRELOAD) into a program to make uname() report release 6.1.0, an old kernel
 * (the one Debian 12 ships); everything else it tells is the running kernel's. The benchmarks
 * use it to run Fendo on the code paths it takes on such a kernel. */
#include <stdio.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

int uname(struct utsname* names)
{
    if (syscall(SYS_uname, names) != 0)
        return -1;
    snprintf(names->release, sizeof names->release, "%s", "6.1.0");
    return 0;
}
