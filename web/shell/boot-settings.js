// Imported first by the page's entry so the one-time carry-over of old
// settings runs before any module reads a setting while it loads.
import { migrateSettings } from './settings.js';

// Start-up timing marks for benchmarks: the page's first script ran.
globalThis.performance?.mark?.('torvane:boot');
migrateSettings();
