# libpq for Windows is the static library scripts/build-windows.sh builds: it carries no TLS and no
# sockets of its own, so whoever links it adds OpenSSL's static libraries and the system's libraries
# for sockets (ws2_32) and Windows logins (secur32). Used by the build and by the installed package.
macro(eeb_libpq_windows_dependencies)
  set(OPENSSL_USE_STATIC_LIBS TRUE)
  find_package(OpenSSL 3 REQUIRED)
  set_property(TARGET PostgreSQL::PostgreSQL APPEND PROPERTY INTERFACE_LINK_LIBRARIES OpenSSL::SSL OpenSSL::Crypto
                                                                                    secur32 ws2_32)
endmacro()
