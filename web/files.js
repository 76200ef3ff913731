// The user's folder in the browser's storage (IndexedDB): every file of the folder by
// its path, and whether the examples were given already (the first visit).
'use strict';

class FileStore {
  static open() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open('tola', 1);
      request.onupgradeneeded = () => {
        request.result.createObjectStore('files');
        request.result.createObjectStore('meta');
      };
      request.onsuccess = () => resolve(new FileStore(request.result));
      request.onerror = () => reject(request.error);
    });
  }

  constructor(db) { this.db = db; this.files = new Map(); }

  // Every stored file into this.files; true when this is the first visit.
  async load() {
    const tx = this.db.transaction(['files', 'meta'], 'readwrite');
    const files = tx.objectStore('files');
    const meta = tx.objectStore('meta');
    const done = new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
    let first = false;
    meta.get('visited').onsuccess = (e) => {
      first = !e.target.result;
      if (first) meta.put(true, 'visited');
    };
    files.openCursor().onsuccess = (e) => {
      const cursor = e.target.result;
      if (!cursor) return;
      this.files.set(cursor.key, cursor.value);
      cursor.continue();
    };
    await done;
    return first;
  }

  // What the program changed: stored in one transaction.
  apply(changed, removed) {
    const tx = this.db.transaction('files', 'readwrite');
    const files = tx.objectStore('files');
    for (const f of changed) {
      const entry = { data: f.data, date: new Date() };
      files.put(entry, f.path);
      this.files.set(f.path, entry);
    }
    for (const p of removed) {
      files.delete(p);
      this.files.delete(p);
    }
    return new Promise((resolve, reject) => { tx.oncomplete = resolve; tx.onerror = () => reject(tx.error); });
  }

  list() { return [...this.files.keys()].sort(); }
}

// Where the browser gives no storage (some private windows): the folder lives as long
// as the page, and the page says so.
class MemoryStore {
  constructor() { this.files = new Map(); }
  async load() { return true; }
  apply(changed, removed) {
    for (const f of changed) this.files.set(f.path, { data: f.data, date: new Date() });
    for (const p of removed) this.files.delete(p);
    return Promise.resolve();
  }
  list() { return [...this.files.keys()].sort(); }
}

function downloadBytes(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type: type || 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}
