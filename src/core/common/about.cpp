/*
 * Lists the libraries with their versions and licences. Versions are asked of the loaded libraries
 * at run time, except for libical, whose header macro gives the version compiled against.
 */
#include "core/common/about.h"

#include <curl/curl.h>
#include <libical/ical.h>
#include <sodium.h>
#include <sqlite3.h>
#include <zip.h>

#include <QtGlobal>

namespace qv {

QList<LibraryInfo> LibrariesUsed() {
    // This points to libcurl's own static data, so it is not freed; if null, the header's version
    // is used below.
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    return {
        {QStringLiteral("Qt"), QString::fromLatin1(qVersion()), QStringLiteral("LGPL 3.0")},
        {QStringLiteral("SQLite"), QString::fromLatin1(sqlite3_libversion()),
         QStringLiteral("Public Domain")},
        {QStringLiteral("libzip"), QString::fromLatin1(zip_libzip_version()), QStringLiteral("BSD 3-Clause")},
        {QStringLiteral("libcurl"), QString::fromLatin1(curl ? curl->version : LIBCURL_VERSION),
         QStringLiteral("curl (MIT/X)")},
        {QStringLiteral("libical"), QString::fromLatin1(ICAL_VERSION), QStringLiteral("MPL 2.0 / LGPL 2.1")},
        {QStringLiteral("libsodium"), QString::fromLatin1(sodium_version_string()), QStringLiteral("ISC")},
    };
}

} // namespace qv
