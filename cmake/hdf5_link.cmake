# HDF5's C library for a target: its headers and definitions as FindHDF5
# reports them, and its code linked so that a program loads only what it
# calls.
#
# Debian's libhdf5.so names libcurl and libcrypto (for its read-only S3
# driver, which we never use), and with them about 30 more shared objects
# that the dynamic loader maps and relocates at every start of every program.
# Debian's static serial library (libhdf5.a, same package) leaves the driver
# out when nothing calls it: a program then needs only zlib (the deflate
# filter), libsz and libaec (the szip filter, which HDF5 registers at
# start-up), libdl (the plugin loader) and libm. Those are linked from their
# static archives too, which the packages libhdf5-dev depends on install
# (zlib1g-dev, libaec-dev). When an archive is missing or the static link
# fails its check, the shared library is linked as FindHDF5 reports it.
#
#   tnet_link_hdf5(<target>)     links HDF5 PUBLIC to <target>

option(TNET_HDF5_STATIC "Link HDF5 and its compression libraries statically (fewer shared objects at start-up)" ON)

enable_language(C)
find_package(HDF5 REQUIRED COMPONENTS C)

# The static archives next to the shared library FindHDF5 found, so that
# headers and code are of one build; the libraries HDF5 calls from the
# system's library directories.
function(_tnet_hdf5_static_libraries out)
  set(${out} "" PARENT_SCOPE)
  set(shared "")
  foreach(lib IN LISTS HDF5_C_LIBRARIES HDF5_LIBRARIES)
    if(lib MATCHES "/libhdf5(_serial)?\\.so$")
      set(shared "${lib}")
      break()
    endif()
  endforeach()
  if(NOT shared)
    return()
  endif()
  get_filename_component(dir "${shared}" DIRECTORY)
  find_library(TNET_HDF5_STATIC_LIBRARY NAMES libhdf5.a libhdf5_serial.a HINTS "${dir}" NO_DEFAULT_PATH)
  find_library(TNET_SZ_STATIC_LIBRARY NAMES libsz.a)
  find_library(TNET_AEC_STATIC_LIBRARY NAMES libaec.a)
  find_library(TNET_Z_STATIC_LIBRARY NAMES libz.a)
  mark_as_advanced(TNET_HDF5_STATIC_LIBRARY TNET_SZ_STATIC_LIBRARY TNET_AEC_STATIC_LIBRARY TNET_Z_STATIC_LIBRARY)
  foreach(lib TNET_HDF5_STATIC_LIBRARY TNET_SZ_STATIC_LIBRARY TNET_AEC_STATIC_LIBRARY TNET_Z_STATIC_LIBRARY)
    if(NOT ${lib})
      return()
    endif()
  endforeach()
  # libsz is libaec's szip interface: it comes before libaec.
  set(${out}
      "${TNET_HDF5_STATIC_LIBRARY};${TNET_SZ_STATIC_LIBRARY};${TNET_AEC_STATIC_LIBRARY};${TNET_Z_STATIC_LIBRARY};${CMAKE_DL_LIBS};m"
      PARENT_SCOPE)
endfunction()

set(_tnet_hdf5_libraries "")
if(TNET_HDF5_STATIC)
  _tnet_hdf5_static_libraries(_tnet_hdf5_libraries)
  if(_tnet_hdf5_libraries)
    # A program that writes a deflated, chunked dataset must link with
    # these libraries alone.
    include(CheckCSourceCompiles)
    include(CMakePushCheckState)
    cmake_push_check_state(RESET)
    set(CMAKE_REQUIRED_INCLUDES ${HDF5_C_INCLUDE_DIRS} ${HDF5_INCLUDE_DIRS})
    set(CMAKE_REQUIRED_DEFINITIONS ${HDF5_C_DEFINITIONS} ${HDF5_DEFINITIONS})
    set(CMAKE_REQUIRED_LIBRARIES ${_tnet_hdf5_libraries})
    set(CMAKE_REQUIRED_QUIET ON)
    check_c_source_compiles(
      [=[
#include <hdf5.h>
int main(void) {
  hsize_t dims[1] = {4}, chunk[1] = {4};
  hid_t file = H5Fcreate("check.h5", H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  hid_t space = H5Screate_simple(1, dims, NULL);
  hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
  H5Pset_chunk(dcpl, 1, chunk);
  H5Pset_deflate(dcpl, 6);
  hid_t set = H5Dcreate2(file, "d", H5T_NATIVE_INT, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
  return H5Dclose(set) < 0 || H5Fclose(file) < 0;
}
]=]
      TNET_HDF5_STATIC_LINKS)
    cmake_pop_check_state()
    if(NOT TNET_HDF5_STATIC_LINKS)
      message(WARNING "HDF5's static library does not link here: linking the shared one")
      set(_tnet_hdf5_libraries "")
    endif()
  else()
    message(WARNING "HDF5's static library or the static zlib, libsz or libaec is missing: linking the shared HDF5")
  endif()
endif()
# The zlib that HDF5's deflate filter runs on, for code that compresses
# alongside it (the tests' fresh copies of stored chunks): the static archive
# when HDF5 is linked statically, empty when the shared HDF5 brings its own.
set_property(GLOBAL PROPERTY TNET_HDF5_ZLIB "")
if(_tnet_hdf5_libraries)
  set_property(GLOBAL PROPERTY TNET_HDF5_ZLIB "${TNET_Z_STATIC_LIBRARY}")
else()
  set(_tnet_hdf5_libraries ${HDF5_C_LIBRARIES} ${HDF5_LIBRARIES})
endif()
message(STATUS "HDF5 linked as: ${_tnet_hdf5_libraries}")

function(tnet_link_hdf5 target)
  target_include_directories(${target} SYSTEM PUBLIC ${HDF5_C_INCLUDE_DIRS} ${HDF5_INCLUDE_DIRS})
  target_compile_definitions(${target} PUBLIC ${HDF5_C_DEFINITIONS} ${HDF5_DEFINITIONS})
  target_link_libraries(${target} PUBLIC ${_tnet_hdf5_libraries})
endfunction()
