/* Decodes a GIF file with giflib's DGifSlurp and prints its frame count;
 * with --checksum also a checksum of every frame's pixel indices, as
 * gif_decode.cpp does. Usage: gif-slurp [--checksum] FILE */
#include <gif_lib.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv)
{
    int error = 0;
    const int checksum = argc == 3 && strcmp(argv[1], "--checksum") == 0;
    if (argc != 2 && !checksum) {
        fprintf(stderr, "usage: gif-slurp [--checksum] FILE\n");
        return 2;
    }
    const char* path = argv[argc - 1];
    GifFileType* gif = DGifOpenFileName(path, &error);
    if (gif == NULL || DGifSlurp(gif) != GIF_OK) {
        fprintf(stderr, "gif-slurp: %s: %s\n", path,
                GifErrorString(gif != NULL ? gif->Error : error));
        return 1;
    }
    if (!checksum) {
        printf("frames %d\n", gif->ImageCount);
        DGifCloseFile(gif, &error);
        return 0;
    }
    uint64_t hash = 14695981039346656037ull; /* FNV-1a */
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage* image = &gif->SavedImages[i];
        const long count = (long)image->ImageDesc.Width * image->ImageDesc.Height;
        for (long p = 0; p < count; ++p) {
            hash = (hash ^ image->RasterBits[p]) * 1099511628211ull;
        }
    }
    printf("frames %d checksum %016llx\n", gif->ImageCount, (unsigned long long)hash);
    DGifCloseFile(gif, &error);
    return 0;
}
