# What every release text says of this version, defined once: the copyright
# line (from LICENSE), the French description, and the release date in the
# forms the manual page and the Debian changelog want. The maintainer is an
# option, in the top-level CMakeLists.txt.
set(PARITE_RELEASE_DATE 2026-12-20)

# What Windows shows of the program in its file properties.
set(PARITE_FRENCH_DESCRIPTION "Dit si un nombre entier est pair ou impair")

file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" PARITE_COPYRIGHT REGEX "^Copyright ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" parite_copyright_holders "${PARITE_COPYRIGHT}")
# The same line as the French texts give it, the holders named in French.
string(REPLACE "The ${PROJECT_NAME} authors" "les auteurs de ${PROJECT_NAME}" parite_copyright_holders_fr
               "${parite_copyright_holders}")
set(PARITE_COPYRIGHT_FR "© ${parite_copyright_holders_fr}, licence MIT")

# RFC 2822, as in "Sun, 20 Dec 2026 00:00:00 +0000"; the weekday by
# Sakamoto's method.
string(REGEX MATCH "^([0-9]+)-([0-9]+)-([0-9]+)$" parite_date "${PARITE_RELEASE_DATE}")
set(parite_year ${CMAKE_MATCH_1})
set(parite_day ${CMAKE_MATCH_3})
math(EXPR parite_month "${CMAKE_MATCH_2}")
set(parite_month_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR parite_index "${parite_month} - 1")
list(GET parite_month_offsets ${parite_index} parite_offset)
set(parite_y ${parite_year})
if(parite_month LESS 3)
    math(EXPR parite_y "${parite_year} - 1")
endif()
math(EXPR parite_weekday
     "(${parite_y} + ${parite_y} / 4 - ${parite_y} / 100 + ${parite_y} / 400 + ${parite_offset} + ${parite_day}) % 7")
set(parite_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(parite_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET parite_weekdays ${parite_weekday} parite_weekday_name)
list(GET parite_months ${parite_index} parite_month_name)
set(parite_release_date_rfc2822
    "${parite_weekday_name}, ${parite_day} ${parite_month_name} ${parite_year} 00:00:00 +0000")
