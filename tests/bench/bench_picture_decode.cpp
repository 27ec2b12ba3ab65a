// One decode of each named picture file as the program reads a picture, printing its size or why
// it was refused; timed from outside (for instance /usr/bin/time -v) over hostile pictures.
#include <cstdio>

#include <QCoreApplication>
#include <QString>

#include "ui/profile/profile_images.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const quelvar::ui::profile::DecodedImage decoded = quelvar::ui::profile::decode_rgba(QString::fromLocal8Bit(argv[i]));
        if (decoded.image) {
            std::printf("%s: %dx%d\n", argv[i], decoded.image->width(), decoded.image->height());
        } else {
            std::printf("%s: refused: %s\n", argv[i], decoded.error.c_str());
        }
    }
    return 0;
}
