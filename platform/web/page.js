// The page's side of the browser version, run inside the module before the
// program starts: the file system the program sees, files coming in (the
// browser's file picker, a drop) and going out (downloads), the settings
// kept in the browser's storage, the canvas's whole-number scale and the
// end of a run.
//
// The program sees a file system of its own: its directory /vemra/ (the
// skin, the shortcut file and VMR2.INI), the folder /pictures/ where it
// starts (and its home), which holds what was opened and saved since the
// page was opened, and the runtime's folders, which its file selector does
// not list.

var Vemra_pictures = '/pictures';
var Vemra_program = '/vemra';
// The two files of the program's directory that outlive the page.
var Vemra_kept_files = ['VMR2.INI', 'Vmr2Keyboard.ini'];
var Vemra_database = 'vemra';
var Vemra_store = 'files';

Module['arguments'] = Module['arguments'] || [];
if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(Vemra_prepare);

function Vemra_status(text) {
  var status = document.getElementById('status');
  if (status) status.textContent = text;
}

// ---------------------------------------------------------------- storage
function Vemra_open_database(done) {
  if (typeof indexedDB === 'undefined') { done(null); return; }
  var request;
  try {
    request = indexedDB.open(Vemra_database, 1);
  } catch (e) {
    done(null);
    return;
  }
  request.onupgradeneeded = function () { request.result.createObjectStore(Vemra_store); };
  request.onsuccess = function () { done(request.result); };
  request.onerror = function () { done(null); };
}

// Reads the kept files; `done` gets an object of name -> bytes.
function Vemra_read_kept(done) {
  Vemra_open_database(function (db) {
    var found = {};
    if (!db) { done(found); return; }
    var left = Vemra_kept_files.length;
    var transaction = db.transaction(Vemra_store, 'readonly');
    var store = transaction.objectStore(Vemra_store);
    Vemra_kept_files.forEach(function (name) {
      var get = store.get(name);
      get.onsuccess = function () {
        if (get.result) found[name] = new Uint8Array(get.result);
        if (--left === 0) { db.close(); done(found); }
      };
      get.onerror = function () {
        if (--left === 0) { db.close(); done(found); }
      };
    });
  });
}

// Writes are in flight until their transaction completes; the page counts
// them so that a test (or a careful user) can wait for them.
var Vemra_storing = 0;
function Vemra_keep(name, bytes) {
  Vemra_storing++;
  Vemra_open_database(function (db) {
    if (!db) { Vemra_storing--; return; }
    var transaction = db.transaction(Vemra_store, 'readwrite');
    transaction.objectStore(Vemra_store).put(bytes.slice().buffer, name);
    transaction.oncomplete = transaction.onerror = transaction.onabort = function () {
      Vemra_storing--;
      db.close();
    };
  });
}
Module['vemraStoring'] = function () { return Vemra_storing; };

// ---------------------------------------------------------------- files out
function Vemra_download(path) {
  var bytes = FS.readFile(path);
  var name = Vemra_base(path);
  var url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  var link = document.createElement('a');
  link.href = url;
  link.download = name;
  document.body.appendChild(link);
  link.click();
  document.body.removeChild(link);
  setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
}

function Vemra_base(path) { return path.substring(path.lastIndexOf('/') + 1); }
function Vemra_folder(path) { return path.substring(0, path.lastIndexOf('/')) || '/'; }

function Vemra_written(path) {
  path = PATH.normalize(path);
  if (Vemra_folder(path) === Vemra_program && Vemra_kept_files.indexOf(Vemra_base(path)) >= 0) {
    Vemra_keep(Vemra_base(path), FS.readFile(path));
  }
}

// Every save writes a hidden temporary beside its file and renames it over
// the file once complete: that rename into the pictures folder is a save,
// handed to the browser as a download at once.  The copy of the old file
// that the Backup setting keeps (made under a hidden name too) stays in the
// folder.
function Vemra_renamed(from, to) {
  from = PATH.normalize(from);
  to = PATH.normalize(to);
  Vemra_written(to);
  var inside = to.indexOf(Vemra_pictures + '/') === 0;
  var hidden = Vemra_base(to).charAt(0) === '.';
  if (inside && !hidden && Vemra_base(from).charAt(0) === '.' && !/\.bak$/i.test(to)) Vemra_download(to);
}

// ---------------------------------------------------------------- files in
// Files the user gives are written into the pictures folder and reach the
// program as a drop does (more than one is refused there, as on a desktop).
function Vemra_give_files(files) {
  var list = Array.prototype.slice.call(files || []);
  if (!list.length) return;
  Promise.all(list.map(function (file) {
    return file.arrayBuffer().then(function (data) { return { name: file.name, data: new Uint8Array(data) }; });
  })).then(function (read) {
    var paths = read.map(function (file) {
      var name = file.name.replace(/[\/\x00-\x1f]/g, '_');
      if (name === '' || name === '.' || name === '..') name = 'picture';
      var path = Vemra_pictures + '/' + name;
      FS.writeFile(path, file.data);
      return path;
    });
    paths.forEach(function (path) {
      var size = lengthBytesUTF8(path) + 1;
      var text = _malloc(size);
      stringToUTF8(path, text, size);
      Module['_Web_drop_file'](text);
      _free(text);
    });
    Module['_Web_drop_end']();
  });
}

// ---------------------------------------------------------------- full screen
var Vemra_full_screen_wanted = false;
var Vemra_full_screen_dropped = false;
function Vemra_full_screen(want) {
  Vemra_full_screen_wanted = want;
  var element = document.documentElement;
  if (want && !document.fullscreenElement && element.requestFullscreen) {
    element.requestFullscreen().catch(function () {
      // Refused (no user input just before): the program goes back to
      // its window.
      if (Vemra_full_screen_wanted) Vemra_full_screen_dropped = true;
    });
  } else if (!want && document.fullscreenElement && document.exitFullscreen) {
    document.exitFullscreen().catch(function () {});
  }
}
function Vemra_take_full_screen_lost() {
  var lost = Vemra_full_screen_dropped;
  Vemra_full_screen_dropped = false;
  if (lost) Vemra_full_screen_wanted = false;
  return lost;
}

// ---------------------------------------------------------------- the canvas
// The screen is shown at the largest whole number of device pixels per
// screen pixel that fits the space left by the bar, crisp, centred on black.
function Vemra_fit() {
  var canvas = Module['canvas'];
  var stage = document.getElementById('stage');
  if (!canvas || !stage || !canvas.width || !canvas.height) return;
  var ratio = window.devicePixelRatio || 1;
  var room_w = stage.clientWidth * ratio, room_h = stage.clientHeight * ratio;
  var scale = Math.max(1, Math.floor(Math.min(room_w / canvas.width, room_h / canvas.height)));
  canvas.style.width = (canvas.width * scale / ratio) + 'px';
  canvas.style.height = (canvas.height * scale / ratio) + 'px';
  Module['vemraScale'] = scale;
}

function Vemra_page_events() {
  var canvas = Module['canvas'];
  window.addEventListener('resize', Vemra_fit);
  document.addEventListener('fullscreenchange', function () {
    Vemra_fit();
    if (!document.fullscreenElement && Vemra_full_screen_wanted) Vemra_full_screen_dropped = true;
  });
  new MutationObserver(Vemra_fit).observe(canvas, { attributes: true, attributeFilter: ['width', 'height'] });
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
  // Alt with a key is one of the program's key codes (the file selector's
  // places among them), not the browser's menu; the event still reaches
  // the program.  SDL already keeps Ctrl's and the function keys.
  window.addEventListener('keydown', function (e) {
    if (e.altKey && !e.ctrlKey && !e.metaKey && e.key !== 'Alt') e.preventDefault();
  }, true);
  var open = document.getElementById('open');
  var picker = document.getElementById('picker');
  if (open && picker) {
    open.addEventListener('click', function () { picker.click(); });
    // The button keeps no focus: Return and Space belong to the program.
    open.addEventListener('focus', function () { open.blur(); });
    picker.addEventListener('change', function () {
      Vemra_give_files(picker.files);
      picker.value = '';
    });
  }
  document.addEventListener('dragover', function (e) {
    e.preventDefault();
    e.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (e) {
    e.preventDefault();
    Vemra_give_files(e.dataTransfer.files);
  });
  Vemra_fit();
}

// ---------------------------------------------------------------- the end of a run
function Vemra_ended(text) {
  Module['vemraEnded'] = performance.now();
  var ended = document.getElementById('ended');
  if (!ended) return;
  document.getElementById('ended-text').textContent = text;
  ended.style.display = 'flex';
  var again = document.getElementById('again');
  again.onclick = function () { location.href = location.pathname; };
  again.focus();
}
Module['onExit'] = function (status) { Vemra_ended('Vemra has quit.'); };
Module['onAbort'] = function (what) { Vemra_ended('Vemra stopped: ' + what); };

// ---------------------------------------------------------------- before the program starts
function Vemra_prepare() {
  FS.mkdir(Vemra_pictures);
  FS.chdir(Vemra_pictures);
  // The program's directory is that of its executable.
  FS.symlink(Vemra_program + '/vemra', '/proc/self/exe');
  ENV['HOME'] = Vemra_pictures;

  // The file selector lists only the pictures folder at the top.
  var readdir = FS.readdir;
  FS.readdir = function (path) {
    var names = readdir(path);
    if (PATH.normalize(path) !== '/') return names;
    return names.filter(function (name) { return name === '.' || name === '..' || '/' + name === Vemra_pictures; });
  };
  var rename = FS.rename;
  FS.rename = function (from, to) {
    rename(from, to);
    Vemra_renamed(from, to);
  };
  var close = FS.close;
  FS.close = function (stream) {
    var path = stream.path, writing = (stream.flags & 3) !== 0;
    close(stream);
    if (path && writing) Vemra_written(path);
  };

  addRunDependency('vemra-kept-files');
  var kept_read = false;
  function Kept(found) {
    if (kept_read) return;
    kept_read = true;
    // Written over the shipped files once those are in place.
    addOnPreMain(function () {
      Object.keys(found).forEach(function (name) { FS.writeFile(Vemra_program + '/' + name, found[name]); });
    });
    removeRunDependency('vemra-kept-files');
  }
  Vemra_read_kept(Kept);
  // A storage that never answers (another tab upgrading it) does not keep
  // the program from starting, with the shipped settings.
  setTimeout(function () { Kept({}); }, 3000);

  // The command line's options come from the address: ?script=FILE runs an
  // input script of the site's (docs/script.md) in the page.
  var script = new URLSearchParams(location.search).get('script');
  if (script) {
    addRunDependency('vemra-script');
    fetch(script).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.arrayBuffer();
    }).then(function (data) {
      FS.writeFile('/tmp/script.txt', new Uint8Array(data));
      Module['arguments'].push('--window-script', '/tmp/script.txt');
      removeRunDependency('vemra-script');
    }).catch(function (error) {
      Vemra_status('The script ' + script + ' could not be read: ' + error.message);
    });
  }
  Vemra_page_events();
}
