// The main window's page.
import { createApp } from 'vue'
import './bridge.js'
import App from './App.vue'

createApp(App).mount('#app')
