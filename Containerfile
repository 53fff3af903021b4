# The image the examples/ run their shards in: Debian 12 with the program's
# Debian package (cpack -G DEB, cmake/package.cmake) installed, and nothing
# else of the build. Build it from the repository's folder with Podman
# (Docker takes the same words):
#
#     podman build -t fftbench:1.0.0 -f Containerfile .
#
# The tag is the package's version, project()'s in CMakeLists.txt; the
# examples name the image by it. The first stage builds the package on
# Debian 12 itself, so the dependencies cpack reads off the program are those
# of the libraries the image installs.
FROM debian:12 AS package
WORKDIR /src
# The packages first, so that a changed source does not install them again.
COPY scripts/install-deps.sh scripts/
RUN bash scripts/install-deps.sh
COPY . .
# The program alone: the package holds it and the libraries it is built on.
RUN cmake --preset release -DFFTBENCH_BENCHMARKS=OFF \
    && cmake --build build --target fftbench \
    && cd build && cpack -G DEB

FROM debian:12-slim
COPY --from=package /src/build/fftbench_1.0.0_*.deb /tmp/
# apt-get installs the package's dependencies with it.
RUN apt-get update \
    && apt-get install -y --no-install-recommends \
       /tmp/fftbench_1.0.0_$(dpkg --print-architecture).deb \
    && rm -rf /var/lib/apt/lists/* /tmp/*.deb
# No display in a pod or a batch job: the commands need none.
CMD ["fftbench", "--help"]
