# Installation of the programs and their manual pages, and packages made with CPack.
