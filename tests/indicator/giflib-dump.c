/* Prints what giflib reads from a GIF file, for the decoder's conformance
 * tests. Usage: giflib-dump FILE. Output, one item a line:
 *   frames N
 *   frame LEFT TOP WIDTH HEIGHT DELAY_MS BITS
 *   colors RRGGBB... (2^BITS entries, the frame's local table or the global one)
 *   pixels XX... (WIDTH x HEIGHT indices, top row first)
 * Exit status 1 when giflib fails to read the file. */
#include <gif_lib.h>
#include <stdio.h>

static int tableBits(const ColorMapObject* map)
{
    int bits = 1;
    while ((1 << bits) < map->ColorCount) {
        ++bits;
    }
    return bits;
}

int main(int argc, char** argv)
{
    int error = 0;
    if (argc != 2) {
        fprintf(stderr, "usage: giflib-dump FILE\n");
        return 2;
    }
    GifFileType* gif = DGifOpenFileName(argv[1], &error);
    if (gif == NULL) {
        fprintf(stderr, "giflib-dump: %s: %s\n", argv[1], GifErrorString(error));
        return 1;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        fprintf(stderr, "giflib-dump: %s: %s\n", argv[1], GifErrorString(gif->Error));
        DGifCloseFile(gif, &error);
        return 1;
    }
    printf("frames %d\n", gif->ImageCount);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage* image = &gif->SavedImages[i];
        const GifImageDesc* d = &image->ImageDesc;
        const ColorMapObject* map = d->ColorMap != NULL ? d->ColorMap : gif->SColorMap;
        GraphicsControlBlock gcb = {0, false, 0, NO_TRANSPARENT_COLOR};
        int delay = DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK ? gcb.DelayTime * 10 : 0;
        int bits = map != NULL ? tableBits(map) : 0;
        printf("frame %d %d %d %d %d %d\ncolors ", d->Left, d->Top, d->Width, d->Height, delay,
               bits);
        for (int c = 0; map != NULL && c < map->ColorCount; ++c) {
            printf("%02x%02x%02x", map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue);
        }
        printf("\npixels ");
        for (long p = 0; p < (long)d->Width * d->Height; ++p) {
            printf("%02x", image->RasterBits[p]);
        }
        printf("\n");
    }
    DGifCloseFile(gif, &error);
    return 0;
}
