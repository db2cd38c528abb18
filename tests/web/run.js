#!/usr/bin/env node
// Browser tests of the game's page: Debian's headless Chromium, driven through puppeteer-core,
// plays the page that build-web/ holds, served on 127.0.0.1 by the game's own static server
// (tools/web_serve.py: precompressed files with their encoding, as ./play --web serves them).
//
//   node run.js [--build DIR] [--desktop FILE] [--only NAME[,NAME...]] [--bench]
//
// One line per test ("PASS name (s)" or "FAIL name: why"), then "N passed, N failed"; the exit
// status is non-zero when a test failed. --bench prints the page's figures instead.
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

const here = __dirname;
const source = path.resolve(here, '..', '..');
const opts = { build: path.join(source, 'build-web'), desktop: path.join(source, 'build', 'zintor'), only: null, bench: false };
for (let i = 2; i < process.argv.length; ++i) {
  const a = process.argv[i];
  if (a === '--build') opts.build = path.resolve(process.argv[++i]);
  else if (a === '--desktop') opts.desktop = path.resolve(process.argv[++i]);
  else if (a === '--only') opts.only = process.argv[++i].split(',');
  else if (a === '--bench') opts.bench = true;
  else { console.error(`run.js: unknown argument ${a}`); process.exit(2); }
}

const CHROMIUM = process.env.ZINTOR_CHROMIUM || '/usr/bin/chromium';
const PYTHON = '/usr/bin/python3';
const WIDTH = 450, HEIGHT = 800;
const DT = '0.016666666666666666';
// Where the main menu's play button is on a 450x800 page.
const PLAY = { x: 225, y: 600 };

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const tmpdir = (tag) => fs.mkdtempSync(path.join(os.tmpdir(), `zintor-web-${tag}-`));

// ---- the server and the browser ------------------------------------------------------------------

function startServer(dir) {
  return new Promise((resolve, reject) => {
    const server = spawn(PYTHON, ['-u', path.join(source, 'tools', 'web_serve.py'), dir, '--port', '0', '--quiet'],
      { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error('the web server did not start')), 10000);
    server.stdout.on('data', (d) => {
      out += d;
      const m = /port (\d+)/.exec(out);
      if (m) { clearTimeout(timer); resolve({ server, url: `http://127.0.0.1:${m[1]}/` }); }
    });
    server.stderr.on('data', () => {});
    server.on('exit', (code) => { clearTimeout(timer); reject(new Error(`the web server ended (${code})`)); });
  });
}

// A browser counts as started once its first page has loaded and gone quiet, and until then it holds
// back its low-priority work, service worker update checks among them; a page that keeps drawing
// frames never goes quiet on a machine with few cores, which puts such checks off for a minute. A
// returning visitor's browser has long been running: `settled` gives the browser a quiet first page.
async function launchBrowser({ settled = false } = {}) {
  const userDataDir = tmpdir('profile');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--enable-unsafe-swiftshader',
    `--window-size=${WIDTH},${HEIGHT}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: CHROMIUM, headless: true, userDataDir, args,
    defaultViewport: { width: WIDTH, height: HEIGHT, deviceScaleFactor: 1, isMobile: true, hasTouch: true } });
  if (settled) {
    const [first] = await browser.pages();
    await first.goto('data:text/html,<title>started</title>');
    await sleep(5000);
  }
  return { browser, userDataDir };
}

// Opens the page; `problems` collects console errors and uncaught exceptions.
async function openPage(browser, url, beforeLoad) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  page.on('requestfailed', (r) => {
    if (!/favicon/.test(r.url())) problems.push(`request failed: ${r.url()} ${r.failure() && r.failure().errorText}`);
  });
  await page.goto(url, { waitUntil: 'load' });
  return { page, problems };
}

async function waitFor(page, fn, arg, timeoutMs, what) {
  try {
    await page.waitForFunction(`(${fn})(${JSON.stringify(arg)})`, { timeout: timeoutMs, polling: 100 });
  } catch (e) {
    const state = await page.evaluate(() => [window.Module && Module.calledRun ? _zintor_frame_count() : "not started", document.getElementById("status").textContent]).catch((x) => String(x));
    throw new Error(`timed out waiting for ${what} (${e.message.split("\n")[0]}; page: ${state})`);
  }
}

// The program's exports answer once its runtime is up.
const frames = (page) => page.evaluate(() => (window.Module && Module.calledRun ? _zintor_frame_count() : -1));
const gameTime = (page) => page.evaluate(() => _zintor_game_time());
const waitFrames = (page, n, ms = 30000) =>
  waitFor(page, (k) => window.Module && Module.calledRun && _zintor_frame_count() >= k, n, ms, `${n} frames`);
const waitExit = (page, ms) => waitFor(page, () => Module.zintorExitCode !== undefined, null, ms, 'the program to end');

// A real touch, as a phone's screen sends it.
async function tap(page, x, y) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }] });
  await sleep(40);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

async function shot(page, file) {
  await page.screenshot({ path: file, clip: { x: 0, y: 0, width: WIDTH, height: HEIGHT } });
  return file;
}

function compare(a, b) {
  const [mean, far] = execFileSync(PYTHON, [path.join(here, 'compare.py'), a, b]).toString().trim().split(' ').map(Number);
  return { mean, far };
}

// The saved entries, read from the page's data folder with the sqlite3 program.
async function savedEntries(page) {
  const bytes = await page.evaluate(() => {
    const read = (f) => { try { return Array.from(FS.readFile(f)); } catch (e) { return null; } };
    return { db: read('/save/prefs.sqlite3'), wal: read('/save/prefs.sqlite3-wal') };
  });
  if (!bytes.db) throw new Error('the page has no saved data file');
  return readEntries(bytes.db, bytes.wal);
}

// The saved entries as the browser's storage (IndexedDB) holds them now, read in the running page:
// what a tab closed or killed at this instant would find at its next start.
async function storedEntries(page) {
  const files = await page.evaluate(() => new Promise((resolve) => {
    const out = { db: null, wal: null };
    let open;
    try { open = indexedDB.open('/save'); } catch (e) { resolve(out); return; }
    open.onerror = () => resolve(out);
    open.onsuccess = () => {
      const idb = open.result;
      try {
        const store = idb.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA');
        const get = (key, then) => {
          const r = store.get(key);
          r.onsuccess = () => then(r.result && r.result.contents ? Array.from(r.result.contents) : null);
          r.onerror = () => then(null);
        };
        get('/save/prefs.sqlite3', (db) => get('/save/prefs.sqlite3-wal', (wal) => {
          idb.close();
          resolve({ db, wal });
        }));
      } catch (e) {
        idb.close();
        resolve(out);
      }
    };
  }));
  if (!files.db) return {};
  return readEntries(files.db, files.wal);
}

function readEntries(db, wal) {
  const dir = tmpdir('save');
  fs.writeFileSync(path.join(dir, 'prefs.sqlite3'), Buffer.from(db));
  if (wal) fs.writeFileSync(path.join(dir, 'prefs.sqlite3-wal'), Buffer.from(wal));
  return entriesIn(dir);
}

function entriesIn(dir) {
  const out = execFileSync('sqlite3', [path.join(dir, 'prefs.sqlite3'), 'select key, value from entries']).toString();
  const entries = {};
  for (const line of out.trim().split('\n')) {
    const [k, v] = line.split('|');
    if (k) entries[k] = v;
  }
  return entries;
}

function desktop(args) {
  if (!fs.existsSync(opts.desktop)) throw new Error(`no desktop build at ${opts.desktop} (build it with scripts/build zintor)`);
  const data = tmpdir('desktop');
  execFileSync(opts.desktop, [...args, '--data-dir', data], { stdio: 'ignore', env: { ...process.env, SDL_AUDIODRIVER: 'dummy' } });
  return data;
}

// Opens the page in a phone's viewport (CSS pixels, density, touch).
async function phonePage(browser, url, [width, height, scale], beforeLoad) {
  const page = await browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true });
  await page.goto(url, { waitUntil: 'load' });
  return { page, problems };
}

// Where a point of the game's screen (canvas units from its centre, 720 x 1280, y up) is on a page
// of width x height CSS pixels without safe-area insets: the screen as large as it fits, centred.
function onPage([width, height], x, y) {
  const scale = Math.min(width / 720, height / 1280);
  return { x: width / 2 + x * scale, y: height / 2 - y * scale };
}

// Evaluates until `fn` is true, through the page's own reloads (which destroy the context).
async function pollThroughReloads(page, fn, timeoutMs, what) {
  const until = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < until) {
    try { last = await page.evaluate(fn); if (last === true) return; } catch (e) { last = e.message; }
    await sleep(200);
  }
  throw new Error(`timed out waiting for ${what} (last: ${last})`);
}

function assert(ok, message) { if (!ok) throw new Error(message); }
function noProblems(problems) { assert(problems.length === 0, problems.slice(0, 3).join('; ')); }

// ---- the tests -----------------------------------------------------------------------------------

const tests = {
  // The page loads its files, hides the loading cover and draws frames, with nothing going wrong.
  async Loads({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html`);
    await waitFrames(page, 30);
    const state = await page.evaluate(async () => ({
      title: document.title,
      cover: document.getElementById('cover').classList.contains('gone'),
      manifest: (await (await fetch('manifest.webmanifest')).json()),
      canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
      scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
      touchAction: getComputedStyle(document.body).touchAction,
      userSelect: getComputedStyle(document.body).userSelect || getComputedStyle(document.body).webkitUserSelect,
    }));
    assert(state.title === 'Zintor', `title "${state.title}"`);
    assert(state.cover, 'the loading cover is still shown');
    assert(state.manifest.name === 'Zintor' && state.manifest.display === 'fullscreen' &&
      state.manifest.orientation === 'portrait', 'the manifest does not ask for a full-screen portrait app');
    assert(state.canvas[0] === WIDTH && state.canvas[1] === HEIGHT, `the canvas is ${state.canvas} pixels`);
    assert(state.scroll[0] <= WIDTH && state.scroll[1] <= HEIGHT, `the page scrolls (${state.scroll})`);
    assert(state.touchAction === 'none' && state.userSelect === 'none', 'the page lets touches scroll or select');
    noProblems(problems);
  },

  // The canvas fills the screen at the screen's own pixel density, and follows a rotation.
  async FillsScreenSharply({ browser, url }) {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await page.goto(`${url}index.html`, { waitUntil: 'load' });
    await waitFrames(page, 20);
    const size = () => page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
    const portrait = await size();
    assert(portrait[0] === 1170 && portrait[1] === 2532, `portrait canvas ${portrait}, not 1170x2532`);
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await waitFrames(page, (await frames(page)) + 20);
    const landscape = await size();
    assert(landscape[0] === 2532 && landscape[1] === 1170, `after the rotation the canvas is ${landscape}`);
    noProblems(problems);
  },

  // The main menu in the page is the desktop's offscreen picture of the same frame.
  async MainMenuMatchesDesktop({ browser, url }) {
    const n = 90;
    const { page, problems } = await openPage(browser, `${url}index.html?seed=1&frames=${n}&dt=${DT}`,
      () => { window.zintorKeepLastFrame = true; });
    await waitExit(page, 60000);
    const dir = tmpdir('menu');
    const web = path.join(dir, 'web.png');
    const picture = await page.evaluate(() => Module.zintorLastFrame || '');
    assert(picture.startsWith('data:image/png;base64,'), 'the page kept no picture of its last frame');
    fs.writeFileSync(web, Buffer.from(picture.split(',')[1], 'base64'));
    const desk = path.join(dir, 'desktop.png');
    desktop(['--headless', '--frames', String(n), '--seed', '1', '--screenshot', desk, '--size', `${WIDTH}x${HEIGHT}`]);
    const d = compare(web, desk);
    assert(d.mean < 4 && d.far < 0.02, `the page's menu differs from the desktop's: mean ${d.mean}, ${(d.far * 100).toFixed(2)} % of pixels far off (${dir})`);
    noProblems(problems);
  },

  // An address option the program refuses shows its reason on the page, as the desktop prints it.
  async RefusedOptionShowsItsReason({ browser, url }) {
    for (const [query, option] of [['seed=abc', '--seed'], ['frames=-1', '--frames'], ['dt=nan', '--dt']]) {
      const { page } = await openPage(browser, `${url}index.html?${query}`);
      await waitFor(page, () => /could not start/.test(document.getElementById('status').textContent), null, 60000,
        `the page to refuse ?${query}`);
      const said = await page.evaluate(() => document.getElementById('status').textContent);
      assert(said.includes(option), `?${query}: the page says "${said}", which names no ${option}`);
      await page.close();
    }
  },

  // Touches on the play button start a run; taps swing the saw.
  async TouchPlaysARun({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html?seed=3`);
    await waitFrames(page, 30);
    const dir = tmpdir('touch');
    const menu = await shot(page, path.join(dir, 'menu.png'));
    await tap(page, PLAY.x, PLAY.y);
    await sleep(800);
    const run = await shot(page, path.join(dir, 'run.png'));
    const started = compare(menu, run);
    assert(started.far > 0.05, `the screen hardly changed after a tap on play (${(started.far * 100).toFixed(2)} %)`);
    // The first tap sets the saw moving; later ones swing it back. It moves between pictures.
    await tap(page, WIDTH / 2, HEIGHT / 2);
    await sleep(250);
    const a = await shot(page, path.join(dir, 'a.png'));
    await tap(page, WIDTH / 2, HEIGHT / 2);
    await sleep(250);
    const b = await shot(page, path.join(dir, 'b.png'));
    const moved = compare(a, b);
    assert(moved.far > 0.002, `nothing moved between taps (${dir})`);
    noProblems(problems);
  },

  // A run's progress is in the browser's storage after a reload.
  async ProgressSurvivesReload({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html?autoplay=1&seed=1&frames=1800&dt=${DT}`);
    await waitExit(page, 180000);
    const before = await savedEntries(page);
    assert(Number(before.BestScore) > 0, `the bot scored nothing (${JSON.stringify(before)})`);
    await page.goto(`${url}index.html`, { waitUntil: 'load' });
    await waitFrames(page, 30);
    const after = await savedEntries(page);
    assert(after.BestScore === before.BestScore, `best score ${after.BestScore} after the reload, ${before.BestScore} before`);
    noProblems(problems);
  },

  // Progress reaches the browser's storage while the game plays, not only when it ends: a page
  // closed mid-session keeps the runs it finished.
  async ProgressSavedDuringPlay({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html?autoplay=1&seed=1&dt=${DT}`);
    await waitFor(page, () => {
      try { return FS.readFile('/save/prefs.sqlite3').length > 0 && _zintor_frame_count() > 0; } catch (e) { return false; }
    }, null, 30000, 'the saved data file');
    let entries = {};
    const until = Date.now() + 120000;
    while (!(Number(entries.GamesPlayed) >= 1) && Date.now() < until) {
      await sleep(1000);
      entries = await savedEntries(page);
    }
    assert(Number(entries.GamesPlayed) >= 1, 'the bot finished no run in two minutes');
    await sleep(1500); // the write-out to IndexedDB is asynchronous
    // In the browser's storage already, while the page still plays (a tab killed now keeps it).
    const stored = await storedEntries(page);
    assert(Number(stored.GamesPlayed) >= Number(entries.GamesPlayed),
      `the browser's storage holds ${JSON.stringify(stored)} while the page plays; the game holds ${JSON.stringify(entries)}`);
    await page.goto(`${url}index.html`, { waitUntil: 'load' });
    await waitFrames(page, 10);
    const after = await savedEntries(page);
    assert(Number(after.GamesPlayed) >= Number(entries.GamesPlayed) && after.BestScore !== undefined &&
      Number(after.BestScore) >= Number(entries.BestScore),
      `after the reload: ${JSON.stringify(after)}; before: ${JSON.stringify(entries)}`);
    noProblems(problems);
  },

  // The same seed, frames and frame time give the same progress as the desktop's headless run.
  async SeedMatchesDesktop({ browser, url }) {
    const n = 1800;
    const { page, problems } = await openPage(browser, `${url}index.html?autoplay=1&seed=1&frames=${n}&dt=${DT}`);
    await waitExit(page, 180000);
    const web = await savedEntries(page);
    const desk = entriesIn(desktop(['--headless', '--autoplay', '--frames', String(n), '--seed', '1', '--dt', DT]));
    for (const key of ['BestScore', 'GamesPlayed', 'ConsecutiveNearMisses']) {
      assert(web[key] === desk[key], `${key}: ${web[key]} in the page, ${desk[key]} on the desktop`);
    }
    noProblems(problems);
  },

  // While the page is hidden no game time passes, nor when it comes back.
  async HiddenPageStopsTime({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html`);
    await waitFrames(page, 30);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const t0 = await gameTime(page);
    await setHidden(true);
    await sleep(1500);
    const t1 = await gameTime(page);
    await setHidden(false);
    const f = await frames(page);
    await waitFrames(page, f + 10);
    const shownFor = await page.evaluate(() => new Promise((r) => {
      const start = _zintor_game_time(), at = performance.now();
      setTimeout(() => r([_zintor_game_time() - start, (performance.now() - at) / 1000]), 500);
    }));
    const t2 = await gameTime(page);
    assert(t1 - t0 < 0.1, `${(t1 - t0).toFixed(3)} s of game time passed while hidden`);
    // Back on screen the clock runs on from where it stopped, without the time away.
    assert(t2 - t0 < 1.0, `${(t2 - t0).toFixed(3)} s passed in all, the time away included`);
    assert(shownFor[0] > 0.3, `the game clock does not run once shown again (${shownFor[0].toFixed(3)} s in ${shownFor[1].toFixed(3)} s)`);

    // In a run, the page coming back shows the run paused behind its panel, as a window coming
    // back to the foreground does on the desktop: the field dimmed, "PAUSED", nothing moving.
    const dir = tmpdir('hidden');
    await tap(page, PLAY.x, PLAY.y);
    await sleep(800);
    await tap(page, WIDTH / 2, HEIGHT / 2);
    await sleep(400);
    const run = await shot(page, path.join(dir, 'run.png'));
    await setHidden(true);
    await sleep(300);
    await setHidden(false);
    await waitFrames(page, (await frames(page)) + 10);
    await sleep(300);
    const paused = await shot(page, path.join(dir, 'paused.png'));
    const g1 = await gameTime(page);
    const f1 = await frames(page);
    await sleep(700);
    const g2 = await gameTime(page);
    const f2 = await frames(page);
    const still = await shot(page, path.join(dir, 'still.png'));
    assert(f2 > f1 + 5, `the page stopped drawing behind the pause (${f2 - f1} frames in 0.7 s)`);
    assert(compare(run, paused).far > 0.2, `no pause panel over the run after the page came back (${dir})`);
    assert(g2 - g1 < 0.01, `the run went on behind the pause panel (${(g2 - g1).toFixed(3)} s of game time)`);
    assert(compare(paused, still).far < 0.002, `the paused run still moves (${dir})`);
    noProblems(problems);
  },

  // One tab writes the saved data at a time: a second tab of the same page plays without saving,
  // says so once, and leaves the first tab's progress alone; once the first tab is gone, the next
  // one saves again.
  async SecondTabPlaysWithoutSaving({ browser, url }) {
    const messages = (page) => {
      const seen = [];
      page.on('console', (m) => { if (/without saving/.test(m.text())) seen.push(m.text()); });
      return seen;
    };
    const first = await openPage(browser, `${url}index.html`);
    const firstSaid = messages(first.page);
    await waitFrames(first.page, 30);
    const second = await openPage(browser, `${url}index.html?autoplay=1&seed=1&frames=1800&dt=${DT}`);
    const secondSaid = messages(second.page);
    await waitExit(second.page, 180000);
    const played = await second.page.evaluate(() => Module.zintorExitCode);
    assert(played === 0, `the second tab's run ended with ${played}`);
    assert(secondSaid.length === 1, `the second tab said ${secondSaid.length} times that it does not save: ${secondSaid.join(' | ')}`);
    assert(firstSaid.length === 0, `the first tab says it does not save: ${firstSaid[0]}`);
    await second.page.close();
    await first.page.close();
    // What the browser keeps now: the first tab's, untouched by the second's bot run.
    const third = await openPage(browser, `${url}index.html?frames=30&dt=${DT}`);
    const thirdSaid = messages(third.page);
    await waitExit(third.page, 60000);
    const kept = await savedEntries(third.page).catch(() => ({}));
    assert(!(Number(kept.GamesPlayed) > 0), `the second tab's games were saved: ${JSON.stringify(kept)}`);
    assert(thirdSaid.length === 0, `the tab opened after the others were closed does not save: ${thirdSaid[0]}`);
    noProblems([...first.problems, ...second.problems, ...third.problems]);
  },

  // A tab whose program has ended lets go of the saved data at once, while it stays open: the next
  // tab of the page is the writer.
  async AFinishedTabLetsTheNextOneSave({ browser, url }) {
    const first = await openPage(browser, `${url}index.html?frames=30&dt=${DT}`);
    await waitExit(first.page, 60000);
    // Heard from the start: the page says it as the program starts, if at all.
    const said = [], problems = [];
    const page = await browser.newPage();
    page.on('console', (m) => {
      if (/without saving/.test(m.text())) said.push(m.text());
      if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    await page.goto(`${url}index.html?autoplay=1&seed=1&frames=1800&dt=${DT}`, { waitUntil: 'load' });
    await waitExit(page, 180000);
    assert(said.length === 0, `the tab opened after the first one ended does not save: ${said[0]}`);
    const stored = await storedEntries(page);
    assert(Number(stored.BestScore) > 0, `the second tab's progress is not in the browser's storage: ${JSON.stringify(stored)}`);
    noProblems([...first.problems, ...problems]);
  },

  // The sound starts with the first tap, not before. (The page is read here without the user
  // gesture puppeteer's evaluate would lend it.)
  async AudioStartsOnFirstTap({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html`);
    const cdp = await page.target().createCDPSession();
    const read = async (expression) => (await cdp.send('Runtime.evaluate',
      { expression, returnByValue: true, userGesture: false })).result.value;
    const states = `(typeof AL === 'undefined' || !AL.contexts) ? [] :
      Object.values(AL.contexts).filter((c) => c && c.audioCtx).map((c) => c.audioCtx.state)`;
    for (let i = 0; i < 300 && !(await read('window.Module && Module.calledRun && _zintor_frame_count() >= 30')); ++i) await sleep(100);
    const before = await read(states);
    assert(before.length > 0, 'the game opened no audio context');
    assert(before.every((st) => st === 'suspended'), `before any tap the audio is ${before}`);
    await tap(page, WIDTH / 2, 120); // on the sky, no button there
    let after = [];
    for (let i = 0; i < 50 && !after.includes('running'); ++i) { await sleep(100); after = await read(states); }
    assert(after.length > 0 && after.every((st) => st === 'running'), `after the first tap the audio is ${after}`);
    await sleep(500);
    await cdp.detach();
    noProblems(problems);
  },

  // A second visit starts without the network, from the service worker's copy.
  async StartsOffline({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html`);
    await waitFrames(page, 10);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await waitFor(page, () => {
      if (!window.zintorCacheCheck) {
        window.zintorCacheCheck = true;
        caches.keys().then((names) => Promise.all(names.filter((n) => n.startsWith('zintor-')).map((n) => caches.open(n).then((c) => c.keys()))))
          .then((lists) => { window.zintorCached = Math.max(0, ...lists.map((k) => k.length)); window.zintorCacheCheck = false; });
      }
      return window.zintorCached >= 10;
    }, null, 30000, "the service worker's copy of the page");
    await page.setOfflineMode(true);
    problems.length = 0;
    await page.reload({ waitUntil: 'load' });
    await waitFrames(page, 30);
    await page.setOfflineMode(false);
    noProblems(problems);
  },

  // Without the browser's storage the game plays without saving, and says so once.
  async PlaysWithoutStorage({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html`, () => {
      Object.defineProperty(window, 'indexedDB', { configurable: true, get: () => undefined });
      window.zintorNotices = [];
      const warn = console.warn.bind(console);
      console.warn = (...a) => { if (/saved/.test(String(a[0]))) window.zintorNotices.push(String(a[0])); warn(...a); };
    });
    await waitFrames(page, 30);
    await tap(page, PLAY.x, PLAY.y);
    await waitFrames(page, (await frames(page)) + 30);
    const state = await page.evaluate(() => ({ saving: Module.zintorSaving, notices: window.zintorNotices }));
    assert(state.saving === false, 'the page believes it saves');
    assert(state.notices.length === 1 && /will not be saved/.test(state.notices[0]),
      `messages about saving: ${JSON.stringify(state.notices)}`);
    noProblems(problems);
  },

  // A browser without WebGL gets a clear message instead of a blank page.
  async ExplainsMissingWebGL({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html`, () => {
      HTMLCanvasElement.prototype.getContext = () => null;
    });
    await sleep(1500);
    const text = await page.evaluate(() => document.getElementById('status').textContent);
    assert(/no WebGL/.test(text), `the page says "${text}"`);
    noProblems(problems);
  },

  // The phone's back gesture is the game's back key: on the main menu it asks whether to quit.
  async BackGestureOpensQuitDialog({ browser, url }) {
    const { page, problems } = await openPage(browser, `${url}index.html?seed=2`);
    await waitFrames(page, 30);
    const dir = tmpdir('back');
    const menu = await shot(page, path.join(dir, 'menu.png'));
    await page.evaluate(() => history.back());
    let d = { far: 0 };
    const dialog = path.join(dir, 'dialog.png');
    for (let i = 0; i < 10 && d.far <= 0.05; ++i) {
      await sleep(300);
      d = compare(menu, await shot(page, dialog));
    }
    assert(new URL(page.url()).pathname.endsWith('index.html'), `the back gesture left the page (${page.url()})`);
    assert(d.far > 0.05, `no dialog appeared (${(d.far * 100).toFixed(2)} % changed, ${dir})`);
    noProblems(problems);
  },
};

Object.assign(tests, {
  // On a phone of any shape the world reaches every edge: the sky and clouds go on past the
  // screen the game is laid out for (no black rows or columns), which keeps its place in the
  // middle, so the play field is where it was and taps land where they are aimed.
  async FillsWholeScreen({ browser, url }) {
    const dir = tmpdir('whole');
    for (const viewport of [[390, 844, 3], [412, 915, 2.625], [320, 568, 2], [820, 1180, 2]]) {
      const { page, problems } = await phonePage(browser, `${url}index.html?seed=3`, viewport);
      await waitFrames(page, 30);
      const file = path.join(dir, `${viewport[0]}x${viewport[1]}.png`);
      await page.screenshot({ path: file });
      const [top, bottom, left, right] = execFileSync(PYTHON, [path.join(here, 'edges.py'), file, '6'])
        .toString().trim().split(' ').map(Number);
      assert(Math.max(top, bottom, left, right) < 0.01,
        `at ${viewport[0]}x${viewport[1]} the edges are black: top ${top}, bottom ${bottom}, left ${left}, right ${right} (${file})`);
      // What shows, in the screen's pixels: the screen itself as large as it fits and centred.
      const v = await page.evaluate(() => [0, 1, 2, 3, 4, 5].map((i) => _zintor_view(i)));
      const [W, H] = [v[4], v[5]];
      const k = Math.min(viewport[0] / W, viewport[1] / H);
      const want = [-(viewport[0] / k - W) / 2, -(viewport[1] / k - H) / 2, W + (viewport[0] / k - W) / 2, H + (viewport[1] / k - H) / 2];
      assert(want.every((w, i) => Math.abs(w - v[i]) < 1.5),
        `at ${viewport[0]}x${viewport[1]} the page shows ${v.slice(0, 4).map((n) => n.toFixed(1))} of a ${W}x${H} screen, not ${want.map((n) => n.toFixed(1))}`);
      if (viewport[0] === 390) {
        // The play button, where the screen puts it, starts a run.
        const before = await shot(page, path.join(dir, 'menu.png'));
        const play = onPage(viewport, 0, -330);
        await tap(page, play.x, play.y);
        await sleep(800);
        const after = await shot(page, path.join(dir, 'run.png'));
        assert(compare(before, after).far > 0.05, `a tap on the play button at ${play.x},${play.y} started no run (${dir})`);
      }
      noProblems(problems);
      await page.close();
    }
  },

  // A phone held sideways shows the card over the dimmed game and pauses a run; upright again,
  // the run waits behind its pause panel.
  async SidewaysShowsTheCardAndPauses({ browser, url }) {
    const portrait = [390, 844, 3];
    const { page, problems } = await phonePage(browser, `${url}index.html?seed=3`, portrait);
    await waitFrames(page, 30);
    const dir = tmpdir('sideways');
    const play = onPage(portrait, 0, -330);
    await tap(page, play.x, play.y);
    await sleep(800);
    await tap(page, 195, 420);
    await sleep(300);
    const run = await page.screenshot({ path: path.join(dir, 'run.png'), clip: { x: 0, y: 0, width: 390, height: 844 } }).then(() => path.join(dir, 'run.png'));
    const card = () => page.evaluate(() => {
      const c = document.getElementById('upright');
      return { shown: getComputedStyle(c).display !== 'none', text: c.textContent.trim() };
    });
    assert(!(await card()).shown, 'the card shows while the phone is upright');
    await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await waitFrames(page, (await frames(page)) + 10);
    const sideways = await card();
    assert(sideways.shown && sideways.text === 'turn your phone upright', `sideways the card is ${JSON.stringify(sideways)}`);
    const g1 = await gameTime(page), f1 = await frames(page);
    await sleep(700);
    const g2 = await gameTime(page), f2 = await frames(page);
    assert(g2 - g1 < 0.01, `the run went on under the card (${(g2 - g1).toFixed(3)} s of game time)`);
    assert(f2 > f1 + 5, `the page stopped drawing under the card (${f2 - f1} frames in 0.7 s)`);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
    await waitFrames(page, (await frames(page)) + 10);
    assert(!(await card()).shown, 'the card stays after the phone is upright again');
    const back = path.join(dir, 'upright.png');
    await page.screenshot({ path: back, clip: { x: 0, y: 0, width: 390, height: 844 } });
    const g3 = await gameTime(page);
    await sleep(500);
    assert((await gameTime(page)) - g3 < 0.01, 'upright again, the run goes on by itself');
    assert(compare(run, back).far > 0.2, `no pause panel over the run when upright again (${dir})`);
    noProblems(problems);
  },

  // The main menu is drawn before the sounds and the pictures it does not need have arrived, and a
  // run started at once plays on without waiting for them; the sounds are handed to the sound
  // device once they are in, and the ambience, started before, is heard from then on.
  async FirstFrameBeforeTheLastData({ browser, url }) {
    const page = await browser.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    await page.setRequestInterception(true);
    page.on('request', (r) => {
      if (/zintor-more\.data$/.test(r.url())) setTimeout(() => r.continue(), 3000);
      else r.continue();
    });
    // When the sound device opened: not before the first frame was on screen.
    await page.evaluateOnNewDocument(() => {
      for (const name of ['AudioContext', 'webkitAudioContext']) {
        const Real = window[name];
        if (typeof Real !== 'function') continue;
        window[name] = class extends Real {
          constructor(...args) { super(...args); if (window.zintorSoundOpenedAt === undefined) window.zintorSoundOpenedAt = performance.now(); }
        };
      }
    });
    await page.goto(`${url}index.html?seed=3&sw=0`, { waitUntil: 'load' });
    await waitFrames(page, 1, 60000);
    await tap(page, PLAY.x, PLAY.y);
    const f0 = await frames(page), t0 = Date.now();
    await sleep(1500);
    const f1 = await frames(page), g1 = await gameTime(page);
    // What the sound device holds: the clips handed to it (their lengths in frames), and whether a
    // loop plays one.
    const sound = () => page.evaluate(() => {
      const buffers = Object.values(AL.buffers).filter((b) => b && b.audioBuf).map((b) => b.audioBuf.length);
      let loop = false;
      for (const c of Object.values(AL.contexts)) {
        if (!c) continue;
        for (const src of Object.values(c.sources)) if (src && src.state === 0x1012 /* AL_PLAYING */ && src.looping) loop = true;
      }
      return { buffers, loop };
    });
    const early = await page.evaluate(() => Module.zintorMoreAt === undefined);
    assert(early, 'the last pictures arrived before they were let through');
    const silent = await sound();
    assert(silent.buffers.length === 0 && !silent.loop, `sounds were played before they arrived: ${JSON.stringify(silent)}`);
    assert(f1 - f0 > 30, `the run waited: ${f1 - f0} frames in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
    await waitFor(page, () => Module.zintorMoreAt !== undefined, null, 30000, 'the last pictures');
    const at = await page.evaluate(() => [Module.zintorFirstFrameAt, Module.zintorMoreAt]);
    assert(at[0] + 2000 < at[1], `the first frame (${at[0].toFixed(0)} ms) was not drawn before the last data (${at[1].toFixed(0)} ms)`);
    const opened = await page.evaluate(() => window.zintorSoundOpenedAt);
    assert(opened !== undefined && opened > at[0], `the sound device opened at ${opened} ms, the first frame was shown at ${at[0].toFixed(0)} ms`);
    assert(g1 > 0.5, `the run's clock stood still (${g1.toFixed(2)} s)`);
    // The pictures that came later are whole in the page's files.
    const whole = await page.evaluate(() => FS.stat('/assets/sprites/saw_golden.png').size > 1000);
    assert(whole, 'a picture that came later is still only its header');
    // Every sound of the game reaches the device, each as long as it is, and the ambience plays.
    const sounds = await page.evaluate(() => FS.readdir('/assets/audio').filter((f) => /\.ogg$/.test(f)).length);
    await waitFor(page, (n) => Object.values(AL.buffers).filter((b) => b && b.audioBuf).length >= n, sounds, 10000, 'the sounds on the device');
    // The loop starts in the frame after its clip reached the device.
    await waitFor(page, () => Object.values(AL.contexts).some((c) => c && Object.values(c.sources).some((src) =>
      src && src.state === 0x1012 && src.looping)), null, 5000, 'the ambience, once its sound has arrived');
    const heard = await sound();
    const wav = fs.readFileSync(path.join(source, 'assets', 'audio', 'ambient.wav'));
    const data = wav.indexOf('data', 12), channels = wav.readUInt16LE(22), bytes = wav.readUInt16LE(34) / 8;
    const ambience = wav.readUInt32LE(data + 4) / (channels * bytes);
    assert(heard.buffers.includes(ambience), `the ambience (${ambience} frames) is not whole on the device: ${heard.buffers}`);
    noProblems(problems);
  },

  // A new build served to a player who visited before is the one that runs at their next start,
  // the copies of the old build gone; the start that found it goes on with the old one.
  async NewBuildAtTheNextStart({ browser }) {
    const dir = tmpdir('site');
    for (const f of fs.readdirSync(opts.build)) {
      if (/^(index\.html|zintor\.(js|wasm|data)|zintor-more\.data(\.json)?|sw\.js|manifest\.webmanifest)(\.(br|gz))?$/.test(f))
        fs.copyFileSync(path.join(opts.build, f), path.join(dir, f));
    }
    fs.cpSync(path.join(opts.build, 'icons'), path.join(dir, 'icons'), { recursive: true });
    const { server, url } = await startServer(dir);
    try {
      const { page, problems } = await openPage(browser, `${url}index.html`);
      await waitFrames(page, 10);
      await pollThroughReloads(page, () => !!navigator.serviceWorker.controller, 30000, 'the service worker');
      const oldCaches = await page.evaluate(() => caches.keys());
      // The second build: another page and another worker.
      for (const f of ['index.html', 'sw.js']) for (const z of ['.br', '.gz']) fs.rmSync(path.join(dir, f + z), { force: true });
      const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8');
      fs.writeFileSync(path.join(dir, 'index.html'), html.replace('</head>', '<script>window.zintorBuild = 2;</script>\n</head>'));
      const sw = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
      fs.writeFileSync(path.join(dir, 'sw.js'), sw.replace("const CACHE = 'zintor-", "const CACHE = 'zintor-2"));
      await page.reload({ waitUntil: 'load' });
      await waitFrames(page, 10);
      await pollThroughReloads(page, () => navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting)), 30000,
        'the new build to be fetched');
      assert(await page.evaluate(() => window.zintorBuild === undefined), 'the new build took over the start that found it');
      // Found during play: a note over the main menu offers it, and goes during a run.
      const note = () => page.evaluate(() => document.getElementById('update').classList.contains('shown'));
      await pollThroughReloads(page, () => document.getElementById('update').classList.contains('shown'), 5000,
        'the note of the new version over the main menu');
      await tap(page, PLAY.x, PLAY.y);
      await sleep(600);
      assert(!(await note()), 'the note of the new version shows during a run');
      await page.reload({ waitUntil: 'load' });
      await pollThroughReloads(page, () => window.zintorBuild === 2 && window.Module && Module.calledRun && _zintor_frame_count() > 10,
        30000, 'the new build to run');
      const caches = await page.evaluate(() => caches.keys());
      assert(oldCaches.every((k) => !caches.includes(k)), `the old build's copy is still kept: ${caches}`);
      noProblems(problems);
    } finally {
      server.kill();
    }
  },

  // Quit -> YES leaves the page: back to where the player came from, or, opened by itself, a page
  // that says the game has ended and starts it again on a tap (never a frozen page).
  async QuitLeavesThePage({ browser, url }) {
    const yes = onPage([WIDTH, HEIGHT], -115, -35);
    const quit = async (page) => {
      await waitFrames(page, 30);
      await page.evaluate(() => history.back());
      await sleep(1200);
      await tap(page, yes.x, yes.y);
    };
    // From another page.
    const { page, problems } = await openPage(browser, 'data:text/html,<title>before</title>');
    await page.goto(`${url}index.html`, { waitUntil: 'load' });
    await quit(page);
    await pollThroughReloads(page, () => document.title === 'before', 15000, 'the page the player came from');
    // Opened by itself: a tab with no page before it.
    const session = await browser.target().createCDPSession();
    await session.send('Target.createTarget', { url: `${url}index.html?alone=1` });
    const alone = await (await browser.waitForTarget((t) => t.url().includes('alone=1'))).page();
    await quit(alone);
    await waitFor(alone, () => /ended/.test(document.getElementById('status').textContent) &&
      !document.getElementById('cover').classList.contains('gone'), null, 15000, 'the page to say the game ended');
    await tap(alone, WIDTH / 2, HEIGHT / 2);
    await pollThroughReloads(alone, () => window.Module && Module.calledRun && _zintor_frame_count() > 30 && Module.zintorExitCode === undefined,
      30000, 'the game to start again');
    noProblems(problems);
  },

  // Cuts, near misses and deaths buzz (the page hears navigator.vibrate), and nothing does once the
  // VIBRATION switch of the settings is off, which is saved.
  async VibratesUnlessSwitchedOff({ browser, url }) {
    const record = () => {
      window.zintorBuzzes = [];
      navigator.vibrate = (pattern) => { window.zintorBuzzes.push(JSON.stringify(pattern)); return true; };
    };
    // The seeded bot's first run ends after some 7260 frames.
    const bot = `${url}index.html?autoplay=1&seed=1&frames=7500&dt=${DT}`;
    const { page, problems } = await openPage(browser, bot, record);
    await waitExit(page, 180000);
    const buzzes = new Set(await page.evaluate(() => window.zintorBuzzes));
    for (const [what, pattern] of [['a cut', '18'], ['a near miss', '[12,50,12]'], ['a death', '[90,50,60,50,180]']])
      assert(buzzes.has(pattern), `no buzz for ${what} (${pattern}); heard ${[...buzzes].join(' ')}`);
    // The switch, in the settings dialog of the main menu.
    await page.goto(`${url}index.html`, { waitUntil: 'load' });
    await waitFrames(page, 30);
    const settings = onPage([WIDTH, HEIGHT], -360 + 110, -640 + 110);
    await tap(page, settings.x, settings.y);
    await sleep(600);
    const toggle = onPage([WIDTH, HEIGHT], 125, 60 - 50);
    await tap(page, toggle.x, toggle.y);
    await sleep(1500);
    const saved = await savedEntries(page);
    assert(saved.VibrationOff === '1', `the switched-off vibration is not saved: ${JSON.stringify(saved)}`);
    await page.goto(bot, { waitUntil: 'load' });
    await waitExit(page, 180000);
    const after = await page.evaluate(() => window.zintorBuzzes);
    assert(after.length === 0, `switched off, the page still buzzed: ${after.slice(0, 5).join(' ')}`);
    noProblems(problems);
  },

  // The server sends each file's precompressed copy with its encoding (and the WebAssembly's type).
  async ServesFilesPrecompressed({ url }) {
    const http = require('http');
    const get = (file, encoding) => new Promise((resolve, reject) => {
      http.get(`${url}${file}`, { headers: encoding ? { 'Accept-Encoding': encoding } : {} }, (res) => {
        const chunks = [];
        res.on('data', (c) => chunks.push(c));
        res.on('end', () => resolve({ headers: res.headers, body: Buffer.concat(chunks) }));
      }).on('error', reject);
    });
    const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, identity: (b) => b };
    for (const file of ['zintor.wasm', 'zintor.data', 'zintor.js', 'index.html']) {
      const original = fs.readFileSync(path.join(opts.build, file));
      for (const [accept, want] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], [null, 'identity']]) {
        const r = await get(file, accept);
        const got = r.headers['content-encoding'] || 'identity';
        assert(got === want, `${file} asked with "${accept}" came as ${got}, not ${want}`);
        assert(decode[got](r.body).equals(original), `${file} as ${got} is not the file`);
        if (file === 'zintor.wasm') assert(r.headers['content-type'] === 'application/wasm', `zintor.wasm as ${r.headers['content-type']}`);
        if (want !== 'identity') assert(r.body.length < original.length, `${file} as ${got} is no smaller`);
      }
    }
  },
});

// ---- the figures -------------------------------------------------------------------------------

// A phone's network in front of the server: every request waits `latencyMs` before it is sent on,
// and the bytes of all responses share one link of `bitsPerSecond`. Counts the bytes it sent (the
// bodies as the server sent them, compressed), each with the time it went out.
function slowProxy(target, { bitsPerSecond, latencyMs }) {
  const http = require('http');
  const upstream = new URL(target);
  const sent = [];
  let linkFreeAt = 0;
  const bytesPerMs = bitsPerSecond / 8 / 1000;
  const send = (res, chunk) => new Promise((resolve) => {
    const now = Date.now();
    linkFreeAt = Math.max(linkFreeAt, now) + chunk.length / bytesPerMs;
    setTimeout(() => { res.write(chunk); sent.push([Date.now(), chunk.length]); resolve(); }, linkFreeAt - now);
  });
  const server = http.createServer((req, res) => {
    setTimeout(() => {
      const out = http.request({ host: upstream.hostname, port: upstream.port, path: req.url, method: req.method,
        headers: { ...req.headers, host: upstream.host } }, async (up) => {
        res.writeHead(up.statusCode, up.headers);
        let chain = Promise.resolve();
        up.on('data', (data) => {
          up.pause();
          for (let k = 0; k < data.length; k += 16384) {
            const piece = data.subarray(k, k + 16384);
            chain = chain.then(() => send(res, piece));
          }
          chain.then(() => up.resume());
        });
        up.on('end', () => chain.then(() => res.end()));
      });
      out.on('error', () => { res.writeHead(502); res.end(); });
      req.pipe(out);
    }, latencyMs);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, url: `http://127.0.0.1:${server.address().port}/`, sent })));
}

// The tests that need a browser that has finished starting (see launchBrowser).
const settledTests = new Set(['NewBuildAtTheNextStart']);

// A first visit in a fresh browser: the time from navigation to the first frame, the bytes before
// it and in all (the page's own downloads and the service worker's), once the worker holds the copy.
async function firstVisit(url, { cpuSlowdown = 1, viewport = [WIDTH, HEIGHT, 1] } = {}) {
  const { browser } = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: viewport[0], height: viewport[1], deviceScaleFactor: viewport[2], isMobile: true, hasTouch: true });
    if (cpuSlowdown > 1) await page.emulateCPUThrottling(cpuSlowdown);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
    await page.goto(`${url}index.html`, { waitUntil: 'load', timeout: 120000 });
    await waitFrames(page, 1, 180000);
    const firstFrame = await page.evaluate(() => Module.zintorFirstFrameAt);
    const firstWall = Date.now();
    // Where the time went: each download's start and end, and the page's and the program's marks.
    await sleep(1000);
    const timeline = await page.evaluate(() => [
      ...performance.getEntriesByType('resource').map((r) => [`download ${r.name.replace(/^.*\//, '')}`, r.startTime, r.responseEnd]),
      ...(Module.zintorMarks || []).map(([name, at]) => [name, at]),
      ['first frame shown', Module.zintorFirstFrameAt],
    ].sort((a, b) => a[a.length - 1] - b[b.length - 1]));
    await waitFor(page, () => Module.zintorMoreAt !== undefined && !!navigator.serviceWorker.controller, null, 180000, 'the offline copy');
    await waitFor(page, () => caches.keys().then((k) => Promise.all(k.map((n) => caches.open(n).then((c) => c.keys()))))
      .then((l) => l.some((x) => x.length >= 12)), null, 180000, "the worker's copy");
    return { firstFrame, firstWall, timeline };
  } finally {
    await browser.close();
  }
}

function printTimeline(what, timeline) {
  console.log(`timeline (${what}), milliseconds since navigation:`);
  for (const [name, a, b] of timeline) {
    console.log(b === undefined ? `  ${a.toFixed(0).padStart(6)}  ${name}` : `  ${b.toFixed(0).padStart(6)}  ${name} (from ${a.toFixed(0)})`);
  }
}

async function bench({ browser, url }) {
  const mb = (n) => (n / 1048576).toFixed(2);
  const files = ['index.html', 'zintor.js', 'zintor.wasm', 'zintor.data', 'zintor-more.data', 'zintor-more.data.json'];
  for (const f of files) {
    const raw = fs.statSync(path.join(opts.build, f)).size;
    const br = fs.existsSync(path.join(opts.build, `${f}.br`)) ? fs.statSync(path.join(opts.build, `${f}.br`)).size : raw;
    console.log(`size ${f}: ${mb(raw)} MB raw, ${mb(br)} MB as served (brotli)`);
  }

  // (a) The local server, beside the desktop program's start-up to its first frame.
  const local = await firstVisit(url);
  console.log(`start: first frame ${local.firstFrame.toFixed(0)} ms after navigation (first visit, local server)`);
  const t0 = Date.now();
  desktop(['--headless', '--frames', '1', '--size', `${WIDTH}x${HEIGHT}`, '--screenshot', path.join(tmpdir('bench'), 's.png')]);
  const desk = Date.now() - t0;
  console.log(`start: desktop program with one drawn frame ${desk} ms (process start to exit); page/desktop ${(local.firstFrame / desk).toFixed(2)}`);
  printTimeline('local server', local.timeline);

  // (b) A phone's network and processor.
  const proxy = await slowProxy(url, { bitsPerSecond: 1.6e6, latencyMs: 150 });
  try {
    const start = Date.now();
    const slow = await firstVisit(proxy.url, { cpuSlowdown: 4, viewport: [390, 844, 3] });
    await sleep(500);
    const before = proxy.sent.filter(([t]) => t <= slow.firstWall).reduce((a, [, n]) => a + n, 0);
    const all = proxy.sent.reduce((a, [, n]) => a + n, 0);
    console.log(`start: first frame ${(slow.firstFrame / 1000).toFixed(2)} s after navigation (first visit, 1.6 Mbit/s, 150 ms a request, CPU 4x slower, 390x844 at 3x)`);
    printTimeline('slow network', slow.timeline);
    console.log(`wire: ${mb(before)} MB before the first frame, ${mb(all)} MB in all with the offline copy (bodies as served), in ${((Date.now() - start) / 1000).toFixed(1)} s`);
  } finally {
    proxy.server.close();
  }

  const { page } = await openPage(browser, `${url}index.html`);
  await page.goto(`${url}index.html?autoplay=1&seed=1`, { waitUntil: 'load' });
  await waitFrames(page, 30);
  const rt = await page.evaluate(() => new Promise((r) => {
    const f0 = _zintor_frame_count(), t = performance.now();
    setTimeout(() => r([_zintor_frame_count() - f0, performance.now() - t]), 5000);
  }));
  console.log(`frames: autoplay on the page's clock: ${(rt[1] / rt[0]).toFixed(2)} ms per frame (${rt[0]} frames in ${(rt[1] / 1000).toFixed(1)} s)`);
  await page.goto(`${url}index.html?autoplay=1&seed=1&frames=1800&dt=${DT}`, { waitUntil: 'load' });
  await waitFrames(page, 1);
  const s0 = await page.evaluate(() => performance.now());
  await waitExit(page, 180000);
  const s1 = await page.evaluate(() => performance.now());
  console.log(`frames: autoplay back to back on the virtual clock: ${((s1 - s0) / 1800).toFixed(2)} ms per frame, drawing included`);

  // Allocations per frame, from the probe page (a counting operator new; built with
  // cmake --build build-web --target zintor_alloc): the bot plays on the page's clock, and the
  // count is read at every animation frame, so each step of one game frame is one frame's count.
  if (fs.existsSync(path.join(opts.build, 'zintor_alloc.html'))) {
    await page.goto(`${url}zintor_alloc.html?autoplay=1&seed=1`, { waitUntil: 'load' });
    await waitFrames(page, 120);
    const steps = await page.evaluate(() => new Promise((r) => {
      const out = [];
      let last = [_zintor_frame_count(), _zintor_allocations()];
      const until = performance.now() + 20000;
      const tick = () => {
        const now = [_zintor_frame_count(), _zintor_allocations()];
        if (now[0] === last[0] + 1) out.push(now[1] - last[1]);
        last = now;
        if (performance.now() < until) requestAnimationFrame(tick); else r(out);
      };
      requestAnimationFrame(tick);
    }));
    const zero = steps.filter((n) => n === 0).length;
    const sorted = [...steps].sort((a, b) => a - b);
    console.log(`allocations: ${zero} of ${steps.length} frames of autoplay allocated nothing; ` +
      `most in one frame ${sorted[sorted.length - 1]}, 99th percentile ${sorted[Math.floor(sorted.length * 0.99)]}, ` +
      `total ${steps.reduce((a, b) => a + b, 0)} (operator new, seed 1, after the first 120 frames)`);
  } else {
    console.log('allocations: no probe page (cmake --build build-web --target zintor_alloc)');
  }
}

// ---- running -----------------------------------------------------------------------------------

async function main() {
  for (const f of ['index.html', 'zintor.js', 'zintor.wasm', 'zintor.data']) {
    if (!fs.existsSync(path.join(opts.build, f))) {
      console.error(`run.js: ${path.join(opts.build, f)} is missing: build the page first (scripts/build-web)`);
      process.exit(2);
    }
  }
  const { server, url } = await startServer(opts.build);
  let passed = 0, failed = 0;
  try {
    if (opts.bench) {
      const { browser } = await launchBrowser();
      try { await bench({ browser, url }); } finally { await browser.close(); }
      return;
    }
    const names = opts.only || Object.keys(tests);
    for (const name of names) {
      if (!tests[name]) { console.log(`FAIL ${name}: no such test`); ++failed; continue; }
      const start = Date.now();
      // Each test in a browser of its own: a fresh profile, fresh storage.
      const { browser } = await launchBrowser({ settled: settledTests.has(name) });
      try {
        await tests[name]({ browser, url });
        console.log(`PASS WebPage.${name} (${((Date.now() - start) / 1000).toFixed(1)} s)`);
        ++passed;
      } catch (e) {
        console.log(`FAIL WebPage.${name}: ${e.message}`);
        ++failed;
      } finally {
        await browser.close().catch(() => {});
      }
    }
    console.log(`${passed} passed, ${failed} failed`);
  } finally {
    server.kill();
  }
  process.exitCode = failed > 0 ? 1 : 0;
}

main().catch((e) => { console.error(`run.js: ${e.stack || e}`); process.exit(1); });
