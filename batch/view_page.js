// The 3-D view of a KOVALEN run: the wires coloured by their current, the
// markers of sources, loads and ports, and the pattern as a surface of gain,
// for each solved frequency. Reads the data element the page embeds; written
// against three.js r111 (Debian's libjs-three) and its OrbitControls.
(function () {
  'use strict';

  var data = JSON.parse(document.getElementById('kovalen-data').textContent);
  var byId = function (id) { return document.getElementById(id); };

  // --- The embedded arrays: base64 of little-endian numbers ---------------
  function decode(b64, kind) {
    var text = atob(b64);
    var view = new DataView(new ArrayBuffer(text.length));
    for (var i = 0; i < text.length; ++i) view.setUint8(i, text.charCodeAt(i));
    var size = kind === 'f64' ? 8 : 4;
    var n = text.length / size;
    var out = kind === 'i32' ? new Int32Array(n) : new Float64Array(n);
    for (var k = 0; k < n; ++k) {
      out[k] = kind === 'f64' ? view.getFloat64(k * 8, true)
             : kind === 'f32' ? view.getFloat32(k * 4, true) : view.getInt32(k * 4, true);
    }
    return out;
  }

  var pieceXyz = decode(data.pieces.xyz, 'f64');
  var termStart = decode(data.pieces.termStart, 'i32');
  var termPulse = decode(data.pieces.termPulse, 'i32');
  var termSign = decode(data.pieces.termSign, 'i32');
  var pieceCount = pieceXyz.length / 6;
  var points = data.points.map(function (p) {
    var q = { source: p };
    if (p.current) {
      q.re = decode(p.current.re, 'f32');
      q.im = decode(p.current.im, 'f32');
    }
    if (p.pattern && p.pattern.gain) q.gain = decode(p.pattern.gain, 'f32');
    return q;
  });

  // --- Numbers as the panel shows them ------------------------------------
  function fixed(x, digits) { return isFinite(x) ? x.toFixed(digits) : String(x); }
  function precise(x, digits) {
    if (!isFinite(x)) return x > 0 ? '\u221e' : String(x);
    var t = x.toPrecision(digits);
    return t.indexOf('e') < 0 && t.indexOf('.') >= 0 ? t.replace(/0+$/, '').replace(/\.$/, '') : t;
  }
  function impedance(r, x) {
    return precise(r, 5) + (x < 0 ? ' \u2212 j' : ' + j') + precise(Math.abs(x), 5) + ' \u03a9';
  }
  function watts(w) {
    var a = Math.abs(w);
    if (a !== 0 && a < 1e-3) return precise(w * 1e6, 4) + ' \u00b5W';
    if (a !== 0 && a < 1) return precise(w * 1e3, 4) + ' mW';
    return precise(w, 4) + ' W';
  }

  // --- Colour maps ----------------------------------------------------------
  // The wires: dark blue (no current) through cyan, green and yellow to red
  // (the largest); the pattern: a dark violet (the range's floor) through
  // teal to yellow, so that the two never read as each other.
  var wireStops = [[0.0, 0.05, 0.12, 0.55], [0.25, 0.0, 0.55, 0.95], [0.5, 0.1, 0.8, 0.35],
                   [0.75, 1.0, 0.85, 0.0], [1.0, 0.85, 0.05, 0.05]];
  var patternStops = [[0.0, 0.27, 0.0, 0.33], [0.25, 0.23, 0.32, 0.55], [0.5, 0.13, 0.57, 0.55],
                      [0.75, 0.37, 0.79, 0.38], [1.0, 0.99, 0.91, 0.14]];
  function ramp(stops, t) {
    t = Math.max(0, Math.min(1, t));
    for (var i = 1; i < stops.length; ++i) {
      if (t <= stops[i][0]) {
        var a = stops[i - 1], b = stops[i], u = (t - a[0]) / (b[0] - a[0]);
        return [a[1] + u * (b[1] - a[1]), a[2] + u * (b[2] - a[2]), a[3] + u * (b[3] - a[3])];
      }
    }
    var last = stops[stops.length - 1];
    return [last[1], last[2], last[3]];
  }
  // Phase: a hue wheel, -180 and 180 degrees meeting in red.
  function hue(degrees) {
    var h = ((degrees + 180) / 60) % 6;
    var x = 1 - Math.abs((h % 2) - 1);
    var rgb = h < 1 ? [1, x, 0] : h < 2 ? [x, 1, 0] : h < 3 ? [0, 1, x] : h < 4 ? [0, x, 1] : h < 5 ? [x, 0, 1] : [1, 0, x];
    return [0.1 + 0.85 * rgb[0], 0.1 + 0.85 * rgb[1], 0.1 + 0.85 * rgb[2]];
  }
  function css(rgb) {
    return 'rgb(' + Math.round(rgb[0] * 255) + ',' + Math.round(rgb[1] * 255) + ',' + Math.round(rgb[2] * 255) + ')';
  }

  // --- The scene -------------------------------------------------------------
  var box = new THREE.Box3();
  for (var k = 0; k < pieceCount; ++k) {
    box.expandByPoint(new THREE.Vector3(pieceXyz[6 * k], pieceXyz[6 * k + 1], pieceXyz[6 * k + 2]));
    box.expandByPoint(new THREE.Vector3(pieceXyz[6 * k + 3], pieceXyz[6 * k + 4], pieceXyz[6 * k + 5]));
  }
  data.markers.sources.concat(data.markers.loads, data.markers.ports).forEach(function (m) {
    box.expandByPoint(new THREE.Vector3(m.x, m.y, m.z));
  });
  if (box.isEmpty()) box.set(new THREE.Vector3(-0.5, -0.5, -0.5), new THREE.Vector3(0.5, 0.5, 0.5));
  var centre = box.getCenter(new THREE.Vector3());
  var extent = Math.max(box.getSize(new THREE.Vector3()).length(), 1e-6);
  // The pattern stands around the structure's centre; over the ground, on it.
  var patternOrigin = new THREE.Vector3(centre.x, centre.y, data.ground ? 0 : centre.z);
  var patternRadius = 0.75 * extent;

  var renderer;
  try {
    renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
  } catch (e) {
    byId('message').textContent = 'This browser cannot draw the view: WebGL is not available (' + e.message + ').';
    return;
  }
  renderer.setPixelRatio(window.devicePixelRatio || 1);
  renderer.setClearColor(0xf4f5f7, 1);
  byId('view').appendChild(renderer.domElement);
  var scene = new THREE.Scene();
  var camera = new THREE.PerspectiveCamera(40, 1, extent * 1e-3, extent * 100);
  camera.up.set(0, 0, 1);
  scene.add(camera);
  scene.add(new THREE.AmbientLight(0xffffff, 0.6));
  var light = new THREE.DirectionalLight(0xffffff, 0.55);
  light.position.set(1, 1, 2);
  camera.add(light);

  // The wires: centre lines, always, and tubes around them (a width that
  // shows at any zoom, or the true radius when that is larger).
  var lineGeometry = new THREE.BufferGeometry();
  var linePositions = new Float32Array(pieceCount * 6);
  for (k = 0; k < pieceCount * 6; ++k) linePositions[k] = pieceXyz[k];
  lineGeometry.setAttribute('position', new THREE.BufferAttribute(linePositions, 3));
  var lineColours = new Float32Array(pieceCount * 6);
  lineGeometry.setAttribute('color', new THREE.BufferAttribute(lineColours, 3));
  var lines = new THREE.LineSegments(lineGeometry, new THREE.LineBasicMaterial({ vertexColors: THREE.VertexColors }));
  scene.add(lines);

  var sides = 8;
  var tubeVertices = pieceCount * sides * 2;
  var tubePositions = new Float32Array(tubeVertices * 3);
  var tubeColours = new Float32Array(tubeVertices * 3);
  var tubeIndex = new (tubeVertices > 65535 ? Uint32Array : Uint16Array)(pieceCount * sides * 6);
  var shownRadius = extent * 0.004;
  (function buildTubes() {
    var a = new THREE.Vector3(), b = new THREE.Vector3(), axis = new THREE.Vector3();
    var u = new THREE.Vector3(), v = new THREE.Vector3(), helper = new THREE.Vector3();
    var vi = 0, ii = 0;
    for (var p = 0; p < pieceCount; ++p) {
      a.set(pieceXyz[6 * p], pieceXyz[6 * p + 1], pieceXyz[6 * p + 2]);
      b.set(pieceXyz[6 * p + 3], pieceXyz[6 * p + 4], pieceXyz[6 * p + 5]);
      axis.subVectors(b, a).normalize();
      helper.set(Math.abs(axis.x) < 0.9 ? 1 : 0, Math.abs(axis.x) < 0.9 ? 0 : 1, 0);
      u.crossVectors(axis, helper).normalize();
      v.crossVectors(axis, u);
      var wire = data.wires[data.pieces.wire[p] - 1];
      var r = Math.max(shownRadius, wire ? wire.radius : 0);
      var base = vi;
      for (var s = 0; s < sides; ++s) {
        var angle = 2 * Math.PI * s / sides, c = Math.cos(angle) * r, d = Math.sin(angle) * r;
        for (var end = 0; end < 2; ++end) {
          var o = end === 0 ? a : b;
          tubePositions[3 * vi] = o.x + c * u.x + d * v.x;
          tubePositions[3 * vi + 1] = o.y + c * u.y + d * v.y;
          tubePositions[3 * vi + 2] = o.z + c * u.z + d * v.z;
          ++vi;
        }
      }
      for (s = 0; s < sides; ++s) {
        var s0 = base + 2 * s, s1 = base + 2 * ((s + 1) % sides);
        tubeIndex[ii++] = s0; tubeIndex[ii++] = s1; tubeIndex[ii++] = s0 + 1;
        tubeIndex[ii++] = s1; tubeIndex[ii++] = s1 + 1; tubeIndex[ii++] = s0 + 1;
      }
    }
  })();
  var tubeGeometry = new THREE.BufferGeometry();
  tubeGeometry.setAttribute('position', new THREE.BufferAttribute(tubePositions, 3));
  tubeGeometry.setAttribute('color', new THREE.BufferAttribute(tubeColours, 3));
  tubeGeometry.setIndex(new THREE.BufferAttribute(tubeIndex, 1));
  tubeGeometry.computeVertexNormals();
  var tubes = new THREE.Mesh(tubeGeometry, new THREE.MeshLambertMaterial({ vertexColors: THREE.VertexColors }));
  scene.add(tubes);

  // Markers: sources as octahedra, loads as cubes, network ports as spheres.
  var markerSize = extent * 0.018;
  var markerMeshes = [];
  function addMarkers(list, kind, geometry, colour) {
    list.forEach(function (m) {
      var mesh = new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({ color: colour }));
      mesh.position.set(m.x, m.y, m.z);
      mesh.userData = { kind: kind, marker: m };
      scene.add(mesh);
      markerMeshes.push(mesh);
    });
  }
  addMarkers(data.markers.sources, 'source', new THREE.OctahedronBufferGeometry(markerSize * 1.3), 0xe0208f);
  addMarkers(data.markers.loads, 'load', new THREE.BoxBufferGeometry(markerSize * 1.4, markerSize * 1.4, markerSize * 1.4), 0xff8c00);
  addMarkers(data.markers.ports, 'port', new THREE.SphereBufferGeometry(markerSize, 16, 12), 0x7b3fd0);

  // Axes from the origin of coordinates, and their names.
  function niceLength(x) {
    var p = Math.pow(10, Math.floor(Math.log10(x))), f = x / p;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * p;
  }
  var axisLength = niceLength(extent * 0.45);
  scene.add(new THREE.AxesHelper(axisLength));
  function label(text, colour) {
    var canvas = document.createElement('canvas');
    canvas.width = 64; canvas.height = 64;
    var g = canvas.getContext('2d');
    g.font = 'bold 44px sans-serif';
    g.textAlign = 'center'; g.textBaseline = 'middle';
    g.fillStyle = colour;
    g.fillText(text, 32, 34);
    var sprite = new THREE.Sprite(new THREE.SpriteMaterial({ map: new THREE.CanvasTexture(canvas), depthTest: false }));
    sprite.scale.set(extent * 0.05, extent * 0.05, 1);
    return sprite;
  }
  [['x', '#d02020', 1, 0, 0], ['y', '#20a020', 0, 1, 0], ['z', '#2040d0', 0, 0, 1]].forEach(function (a) {
    var s = label(a[0], a[1]);
    s.position.set(a[2] * axisLength * 1.08, a[3] * axisLength * 1.08, a[4] * axisLength * 1.08);
    scene.add(s);
  });

  // The ground plane: a grid and a faint sheet at z = 0.
  var groundGroup = new THREE.Group();
  if (data.ground) {
    var size = niceLength(extent * 2.5);
    var grid = new THREE.GridHelper(size, 20, 0x8a7a5a, 0xb8ab90);
    grid.rotation.x = Math.PI / 2;
    grid.position.set(centre.x, centre.y, 0);
    groundGroup.add(grid);
    var sheet = new THREE.Mesh(new THREE.PlaneBufferGeometry(size, size),
      new THREE.MeshBasicMaterial({ color: 0xa08c60, transparent: true, opacity: 0.18, side: THREE.DoubleSide, depthWrite: false }));
    sheet.position.set(centre.x, centre.y, 0);
    groundGroup.add(sheet);
    scene.add(groundGroup);
  }

  // --- The pattern surface --------------------------------------------------
  var patternGroup = new THREE.Group();
  patternGroup.position.copy(patternOrigin);
  scene.add(patternGroup);
  function clearGroup(group) {
    while (group.children.length) {
      var child = group.children.pop();
      if (child.geometry) child.geometry.dispose();
      if (child.material) child.material.dispose();
    }
  }
  function fullTurn(az) {
    if (az.length < 3) return false;
    var step = az[1] - az[0];
    return step > 0 && Math.abs(az[az.length - 1] + step - az[0] - 360) < 1e-6;
  }
  function buildPattern(point, range) {
    clearGroup(patternGroup);
    var p = point.source.pattern;
    if (!p || !point.gain || !point.source.largest) return;
    var top = point.source.largest.gain, floor = top - range;
    var nz = p.zenith.length, na = p.azimuth.length;
    var positions = new Float32Array(nz * na * 3), colours = new Float32Array(nz * na * 3);
    for (var a = 0; a < na; ++a) {
      var phi = p.azimuth[a] * Math.PI / 180;
      for (var z = 0; z < nz; ++z) {
        var theta = p.zenith[z] * Math.PI / 180, g = point.gain[a * nz + z];
        var t = g <= -999 ? 0 : Math.max(0, Math.min(1, (g - floor) / range));
        var r = patternRadius * t, i = a * nz + z;
        positions[3 * i] = r * Math.sin(theta) * Math.cos(phi);
        positions[3 * i + 1] = r * Math.sin(theta) * Math.sin(phi);
        positions[3 * i + 2] = r * Math.cos(theta);
        var c = ramp(patternStops, t);
        colours[3 * i] = c[0]; colours[3 * i + 1] = c[1]; colours[3 * i + 2] = c[2];
      }
    }
    var geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.BufferAttribute(positions, 3));
    geometry.setAttribute('color', new THREE.BufferAttribute(colours, 3));
    if (nz < 2 || na < 2) {
      // One cut: its curve.
      var curve = new THREE.Line(geometry, new THREE.LineBasicMaterial({ vertexColors: THREE.VertexColors }));
      patternGroup.add(curve);
      return;
    }
    var wrap = fullTurn(p.azimuth), cuts = wrap ? na : na - 1;
    var index = [], grid = [];
    for (a = 0; a < cuts; ++a) {
      var a1 = (a + 1) % na;
      for (z = 0; z + 1 < nz; ++z) {
        var i00 = a * nz + z, i01 = a * nz + z + 1, i10 = a1 * nz + z, i11 = a1 * nz + z + 1;
        index.push(i00, i10, i11, i00, i11, i01);
      }
    }
    for (a = 0; a < na; ++a) {
      for (z = 0; z + 1 < nz; ++z) grid.push(a * nz + z, a * nz + z + 1);
    }
    for (z = 0; z < nz; ++z) {
      for (a = 0; a < cuts; ++a) grid.push(a * nz + z, ((a + 1) % na) * nz + z);
    }
    var big = nz * na > 65535;
    geometry.setIndex(new THREE.BufferAttribute(big ? new Uint32Array(index) : new Uint16Array(index), 1));
    geometry.computeVertexNormals();
    var surface = new THREE.Mesh(geometry, new THREE.MeshLambertMaterial({
      vertexColors: THREE.VertexColors, transparent: true, opacity: 0.62, side: THREE.DoubleSide, depthWrite: false }));
    surface.renderOrder = 1;
    patternGroup.add(surface);
    // The grid's lines, faint, where the grid is coarse enough to read.
    if (na * nz <= 20000) {
      var lineGeometry2 = new THREE.BufferGeometry();
      lineGeometry2.setAttribute('position', geometry.getAttribute('position'));
      lineGeometry2.setIndex(new THREE.BufferAttribute(big ? new Uint32Array(grid) : new Uint16Array(grid), 1));
      var mesh = new THREE.LineSegments(lineGeometry2, new THREE.LineBasicMaterial({ color: 0x30305a, transparent: true, opacity: 0.18 }));
      mesh.renderOrder = 2;
      patternGroup.add(mesh);
    }
  }

  // --- Currents on the wires ---------------------------------------------------
  var pieceRe = new Float64Array(pieceCount), pieceIm = new Float64Array(pieceCount);
  var largestCurrent = 0;
  function pieceCurrents(point) {
    largestCurrent = 0;
    for (var p = 0; p < pieceCount; ++p) {
      var re = 0, im = 0;
      if (point.re) {
        for (var t = termStart[p]; t < termStart[p + 1]; ++t) {
          var q = termPulse[t] - 1;
          re += termSign[t] * point.re[q];
          im += termSign[t] * point.im[q];
        }
      }
      pieceRe[p] = re; pieceIm[p] = im;
      largestCurrent = Math.max(largestCurrent, Math.sqrt(re * re + im * im));
    }
  }
  function pieceColour(p, mode) {
    var m = Math.sqrt(pieceRe[p] * pieceRe[p] + pieceIm[p] * pieceIm[p]);
    if (mode === 'phase') return m > 0 ? hue(Math.atan2(pieceIm[p], pieceRe[p]) * 180 / Math.PI) : [0.55, 0.55, 0.55];
    return ramp(wireStops, largestCurrent > 0 ? m / largestCurrent : 0);
  }
  function colourWires(mode) {
    for (var p = 0; p < pieceCount; ++p) {
      var c = pieceColour(p, mode);
      for (var k = 0; k < 2; ++k) lineColours.set(c, 6 * p + 3 * k);
      for (k = 0; k < 2 * sides; ++k) tubeColours.set(c, (p * 2 * sides + k) * 3);
    }
    lineGeometry.getAttribute('color').needsUpdate = true;
    tubeGeometry.getAttribute('color').needsUpdate = true;
  }

  // --- Legends -----------------------------------------------------------------
  function drawBar(canvas, colourAt, ticks) {
    var g = canvas.getContext('2d'), w = canvas.width, h = canvas.height, barTop = 4, barHeight = 16;
    g.clearRect(0, 0, w, h);
    for (var x = 0; x < w - 40; ++x) {
      g.fillStyle = css(colourAt(x / (w - 41)));
      g.fillRect(20 + x, barTop, 1, barHeight);
    }
    g.strokeStyle = '#333';
    g.strokeRect(20.5, barTop + 0.5, w - 41, barHeight);
    g.fillStyle = '#222';
    g.font = '11px sans-serif';
    g.textAlign = 'center';
    ticks.forEach(function (t) {
      var px = 20 + t[0] * (w - 41);
      g.fillRect(Math.round(px), barTop + barHeight, 1, 4);
      g.fillText(t[1], px, barTop + barHeight + 15);
      if (t[2]) g.fillText(t[2], px, barTop + barHeight + 29);
    });
  }
  function drawLegends(mode, range, point) {
    var wireTitle = byId('wire-legend-title'), wireCanvas = byId('wire-legend');
    if (mode === 'phase') {
      wireTitle.textContent = 'Current phase (degrees)';
      drawBar(wireCanvas, function (t) { return hue(-180 + 360 * t); },
        [[0, '\u2212180'], [0.25, '\u221290'], [0.5, '0'], [0.75, '90'], [1, '180']]);
    } else {
      var ma = largestCurrent * 1e3;
      wireTitle.textContent = 'Current magnitude: mA, and dB below the largest';
      drawBar(wireCanvas, function (t) { return ramp(wireStops, t); },
        [0, 0.25, 0.5, 0.75, 1].map(function (f) {
          return [f, precise(ma * f, 3), f > 0 ? fixed(20 * Math.log10(f), 1) + ' dB' : '\u2212\u221e dB'];
        }));
    }
    var patternTitle = byId('pattern-legend-title'), patternCanvas = byId('pattern-legend');
    if (point.source.largest) {
      var top = point.source.largest.gain;
      patternTitle.textContent = (data.planeWave ? 'Pattern (dB), ' : 'Gain (dBi), ') + range +
        ' dB below the largest';
      drawBar(patternCanvas, function (t) { return ramp(patternStops, t); },
        [0, 0.25, 0.5, 0.75, 1].map(function (f) { return [f, fixed(top - range + f * range, 1)]; }));
      patternCanvas.style.display = '';
    } else {
      patternTitle.textContent = 'No pattern';
      patternCanvas.style.display = 'none';
    }
  }

  // --- The panel ----------------------------------------------------------------
  function row(table, name, value) {
    var tr = document.createElement('tr');
    var th = document.createElement('th');
    th.textContent = name;
    var td = document.createElement('td');
    td.textContent = value;
    tr.appendChild(th); tr.appendChild(td);
    table.appendChild(tr);
  }
  function fillPanel(point) {
    var s = point.source, table = byId('values');
    byId('frequency').textContent = precise(s.f, 10) + ' MHz';
    while (table.firstChild) table.removeChild(table.firstChild);
    if (s.error) {
      row(table, 'Not solved', s.error);
      return;
    }
    row(table, 'Excitation', data.excitation);
    s.sources.forEach(function (src) {
      var which = s.sources.length > 1 ? ' ' + src.source : '';
      if (!data.planeWave) {
        row(table, 'Source' + which + ' (pulse ' + src.pulse + ')',
          src.zeroCurrent ? 'no current' : impedance(src.r, src.x));
        if (!src.zeroCurrent) row(table, 'SWR' + which + ' (' + precise(data.z0, 6) + ' \u03a9)', src.swr === null ? '\u221e' : fixed(src.swr, 3));
      }
    });
    row(table, data.planeWave ? 'Power in the loads' : 'Input power', watts(s.power));
    if (s.largest && data.planeWave) {
      // Under a plane wave the pattern is normalised by the wave's amplitude,
      // not by a power put in: its values are no gain.
      row(table, 'Largest pattern value', fixed(s.largest.gain, 2) + ' dB');
      row(table, 'in the direction', 'zenith ' + precise(s.largest.zenith, 6) + '\u00b0, azimuth ' + precise(s.largest.azimuth, 6) + '\u00b0');
    } else if (s.largest) {
      row(table, 'Largest gain', fixed(s.largest.gain, 2) + ' dBi');
      row(table, 'in the direction', 'zenith ' + precise(s.largest.zenith, 6) + '\u00b0, azimuth ' + precise(s.largest.azimuth, 6) + '\u00b0');
    } else {
      row(table, 'Pattern', s.pattern && s.pattern.error ? s.pattern.error : 'none');
    }
  }

  // --- State and drawing ----------------------------------------------------------
  var state = { point: 0, mode: 'magnitude', range: 30 };
  function show() {
    var point = points[state.point];
    pieceCurrents(point);
    colourWires(state.mode);
    buildPattern(point, state.range);
    fillPanel(point);
    drawLegends(state.mode, state.range, point);
    render();
  }

  var controls = new THREE.OrbitControls(camera, renderer.domElement);
  controls.screenSpacePanning = true;
  controls.addEventListener('change', render);
  // What the views frame: the structure and its pattern's largest reach.
  var framed = box.clone();
  framed.expandByPoint(patternOrigin.clone().addScalar(patternRadius));
  framed.expandByPoint(patternOrigin.clone().addScalar(-patternRadius).setZ(data.ground ? 0 : patternOrigin.z - patternRadius));
  function look(direction) {
    var reach = 0.55 * framed.getSize(new THREE.Vector3()).length() / Math.sin(camera.fov * Math.PI / 360);
    var target = framed.getCenter(new THREE.Vector3());
    camera.up.set(0, 0, 1);
    if (direction === 'z') camera.up.set(0, 1, 0);
    var d = direction === 'x' ? new THREE.Vector3(1, 0, 0) : direction === 'y' ? new THREE.Vector3(0, 1, 0)
          : direction === 'z' ? new THREE.Vector3(0, 0, 1) : new THREE.Vector3(1.0, -1.3, 0.8).normalize();
    camera.position.copy(target).addScaledVector(d, reach);
    controls.target.copy(target);
    // OrbitControls keeps the up direction it was made with: made anew.
    controls.dispose();
    controls = new THREE.OrbitControls(camera, renderer.domElement);
    controls.screenSpacePanning = true;
    controls.target.copy(target);
    controls.addEventListener('change', render);
    controls.update();
    render();
  }

  function resize() {
    var holder = byId('view');
    var w = holder.clientWidth || window.innerWidth, h = holder.clientHeight || window.innerHeight;
    renderer.setSize(w, h);
    camera.aspect = w / h;
    camera.updateProjectionMatrix();
    render();
  }

  function updateScale() {
    // Metres at the depth of the point looked at.
    var distance = camera.position.distanceTo(controls.target);
    var height = renderer.domElement.clientHeight || 1;
    var perPixel = 2 * distance * Math.tan(camera.fov * Math.PI / 360) / height;
    var metres = niceLength(perPixel * 120);
    byId('scale-bar').style.width = Math.round(metres / perPixel) + 'px';
    byId('scale-text').textContent = precise(metres, 3) + ' m';
  }

  var drawn = 0;
  function render() {
    if (!controls) return;
    renderer.render(scene, camera);
    updateScale();
    document.body.setAttribute('data-rendered', String(++drawn));
  }

  // --- Hover and click --------------------------------------------------------------
  var raycaster = new THREE.Raycaster();
  var mouse = new THREE.Vector2();
  function pick(event) {
    var rect = renderer.domElement.getBoundingClientRect();
    mouse.set(((event.clientX - rect.left) / rect.width) * 2 - 1, -((event.clientY - rect.top) / rect.height) * 2 + 1);
    raycaster.setFromCamera(mouse, camera);
    var hits = raycaster.intersectObjects(markerMeshes.concat([tubes]));
    if (!hits.length) return null;
    var hit = hits[0], point = points[state.point].source;
    if (hit.object !== tubes) {
      var u = hit.object.userData, m = u.marker, text = m.label + ' at pulse ' + m.pulse;
      if (m.value) text += ': ' + m.value;
      if (u.kind === 'source' && !point.error) {
        point.sources.forEach(function (s) {
          if (s.source === m.index) text += s.zeroCurrent ? ', no current' : ', Z = ' + impedance(s.r, s.x);
        });
      }
      if (u.kind === 'load' && point.loads && point.loads[m.index - 1]) {
        text += ': Z = ' + impedance(point.loads[m.index - 1].r, point.loads[m.index - 1].x);
      }
      return text;
    }
    var piece = Math.floor(hit.faceIndex / (2 * sides));
    var re = pieceRe[piece], im = pieceIm[piece], mag = Math.sqrt(re * re + im * im);
    var pulses = [];
    for (var t = termStart[piece]; t < termStart[piece + 1]; ++t) pulses.push(termPulse[t]);
    return 'wire ' + data.pieces.wire[piece] + (pulses.length ? ', pulse ' + pulses.join(' + ') : ', free end') +
      ': ' + precise(mag * 1e3, 4) + ' mA at ' + fixed(Math.atan2(im, re) * 180 / Math.PI, 1) + '\u00b0';
  }
  var tip = byId('tip');
  renderer.domElement.addEventListener('mousemove', function (event) {
    var text = pick(event);
    if (!text) { tip.style.display = 'none'; return; }
    tip.textContent = text;
    tip.style.left = (event.clientX + 14) + 'px';
    tip.style.top = (event.clientY + 10) + 'px';
    tip.style.display = 'block';
  });
  renderer.domElement.addEventListener('click', function (event) {
    var text = pick(event);
    byId('picked').textContent = text || '';
  });

  // --- Controls of the panel ---------------------------------------------------------
  var slider = byId('slider');
  if (points.length > 1) {
    slider.max = String(points.length - 1);
    slider.addEventListener('input', function () { state.point = Number(slider.value); show(); });
    byId('sweep').style.display = '';
    byId('sweep-range').textContent = points.length + ' points, ' + precise(points[0].source.f, 8) + ' to ' +
      precise(points[points.length - 1].source.f, 8) + ' MHz';
  }
  byId('colour-mode').addEventListener('change', function (e) { state.mode = e.target.value; show(); });
  byId('range').addEventListener('change', function (e) { state.range = Number(e.target.value); show(); });
  byId('show-pattern').addEventListener('change', function (e) { patternGroup.visible = e.target.checked; render(); });
  byId('show-tubes').addEventListener('change', function (e) { tubes.visible = e.target.checked; render(); });
  byId('show-wires').addEventListener('change', function (e) {
    tubes.visible = e.target.checked && byId('show-tubes').checked;
    lines.visible = e.target.checked;
    markerMeshes.forEach(function (m) { m.visible = e.target.checked; });
    render();
  });
  if (data.ground) {
    byId('ground-choice').style.display = '';
    byId('show-ground').addEventListener('change', function (e) { groundGroup.visible = e.target.checked; render(); });
  }
  ['x', 'y', 'z', 'oblique'].forEach(function (d) {
    byId('view-' + d).addEventListener('click', function () { look(d); });
  });
  byId('title').textContent = data.name;
  byId('file').textContent = data.file + ' \u2014 ' + data.pulses + ' pulses, ' + data.wires.length + ' wires' +
    (data.ground ? ', over ' + data.groundText : ', free space');
  window.addEventListener('resize', resize);

  // What a script may ask of the page: the box of the wires as drawn.
  window.kovalenView = {
    structureBox: function () {
      lineGeometry.computeBoundingBox();
      var b = lineGeometry.boundingBox;
      return { min: [b.min.x, b.min.y, b.min.z], max: [b.max.x, b.max.y, b.max.z] };
    },
    // Where a point of the model is on the page, in CSS pixels.
    screenPosition: function (x, y, z) {
      var v = new THREE.Vector3(x, y, z).project(camera), r = renderer.domElement.getBoundingClientRect();
      return [r.left + (v.x + 1) / 2 * r.width, r.top + (1 - v.y) / 2 * r.height];
    },
    pointCount: points.length
  };

  resize();
  look('oblique');
  show();
})();
